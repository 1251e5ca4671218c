#include "document/path.h"

#include <memory>

namespace paint {

SubPath::~SubPath() { delete_all(items); }

SubPath* SubPath::Clone(const SubPath* sub) {
  auto copy = std::make_unique<SubPath>();
  copy->closed = sub->closed;
  for (const c_path_item* item : sub->items) {
    auto c = std::make_unique<c_path_item>(*item);
    copy->items.push_back(c.get());
    c.release();
  }
  return copy.release();
}

Path::~Path() { delete_all(sub_paths); }

void delete_all_paths(ptrvector<Path>& list) { delete_all(list); }

}  // namespace paint
