#include "brush/dab/dab_forms.h"

namespace paint {

dab_forms g_dab_forms;

}  // namespace paint
