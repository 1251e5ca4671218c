#include "script/script_hold.h"

#include <angelscript.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/language.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace paint::vsk {

size_t script_hold_limit = 250000;

namespace {

size_t g_held = 0;
bool g_passed = false;

// What an object of a script class counts, by the size the engine allocates for it: the most of
// the noted classes of that size. Another block of the same size allocated while a script runs
// (a string member, a block of the engine's own that it keeps, such as a larger stack) counts as
// such an object: the count errs on the safe side, by little.
std::unordered_map<size_t, size_t> g_class_weight;
// Every block of the engine carries what it counts in a header: the memory functions are the
// engine's from before the first engine is made, so no block comes without one. The bytes of the
// objects counted count in the memory budget too.
struct block_header {
  size_t weight;
  size_t size;
};
constexpr size_t block_header_size = 16;  // keeps malloc's alignment
static_assert(sizeof(block_header) <= block_header_size);
bool g_in_hook = false;

bool passes(size_t more) { return g_held + more > script_hold_limit; }

// What a block of this size counts when it is allocated now: an object of a noted class, while a
// script runs.
size_t weight_of_new_block(size_t size) {
  if (g_in_hook || g_class_weight.empty()) return 0;
  auto it = g_class_weight.find(size);
  if (it == g_class_weight.end()) return 0;
  // Asking for the context may make the engine allocate its thread's record: not counted.
  g_in_hook = true;
  const bool running = asGetActiveContext() != nullptr;
  g_in_hook = false;
  return running ? it->second : 0;
}

void* engine_alloc(size_t size) {
  const size_t weight = weight_of_new_block(size);
  auto* block = static_cast<unsigned char*>(std::malloc(size + block_header_size));
  if (!block) return nullptr;
  *reinterpret_cast<block_header*>(block) = {weight, weight ? size : 0};
  if (weight) {
    // The engine does not expect this allocation to fail: the script stops at its next statement.
    if (passes(weight)) g_passed = true;
    g_held += weight;
    detail::script_bytes += size;
    if (detail::script_bytes > script_memory_budget) note_script_memory_passed();
  }
  return block + block_header_size;
}

void engine_free(void* p) {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - block_header_size;
  const block_header header = *reinterpret_cast<block_header*>(block);
  g_held -= header.weight;
  detail::script_bytes -= header.size;
  std::free(block);
}

// Whether the objects of a script class run a destructor when they go: one of the class or of a
// class it derives from. Asked once per class; most objects in a row are of one class.
class destructor_classes {
 public:
  bool operator()(const asITypeInfo* type) {
    if (type == last_) return last_answer_;
    auto [it, added] = known_.try_emplace(type, false);
    if (added)
      for (const asITypeInfo* t = type; t && !it->second; t = t->GetBaseType())
        for (asUINT i = 0; i < t->GetBehaviourCount() && !it->second; ++i) {
          asEBehaviours behaviour = asBEHAVE_CONSTRUCT;
          it->second = t->GetBehaviourByIndex(i, &behaviour) && behaviour == asBEHAVE_DESTRUCT;
        }
    last_ = type;
    last_answer_ = it->second;
    return last_answer_;
  }

 private:
  std::unordered_map<const asITypeInfo*, bool> known_;
  const asITypeInfo* last_ = nullptr;
  bool last_answer_ = false;
};

bool is_script_class(const asITypeInfo* type) { return type && (type->GetFlags() & asOBJ_SCRIPT_OBJECT); }

// Whether the object is one the collector keeps, of a script class without a destructor: its
// handles may be taken out.
bool plain_collected(const asITypeInfo* type, destructor_classes& with_destructor) {
  return is_script_class(type) && (type->GetFlags() & asOBJ_GC) && !with_destructor(type);
}

// Script objects that only the collector refers to, each held by a reference of the caller: their
// handles go back to what they name, and every object that then has only the collector left
// besides is taken the same way, until none is; then the caller's references go. An object of a
// class with a destructor is only let go: its destructor finds it, and all it reaches, as the
// script left them. What it reaches cannot be among the objects taken, which only objects taken
// refer to.
void take_handles_out(asIScriptEngine* engine, std::vector<asIScriptObject*>& taken,
                      destructor_classes& with_destructor) {
  while (!taken.empty()) {
    asIScriptObject* object = taken.back();
    taken.pop_back();
    for (asUINT i = 0; i < object->GetPropertyCount(); ++i) {
      const int type_id = object->GetPropertyTypeId(i);
      if (!(type_id & asTYPEID_OBJHANDLE)) continue;
      // A handle after a 32-bit member lies on a 32-bit boundary only.
      void* slot = object->GetAddressOfProperty(i);
      void* named = nullptr;
      std::memcpy(&named, slot, sizeof named);
      if (!named) continue;
      std::memset(slot, 0, sizeof named);  // its reference is the caller's now
      const asITypeInfo* type = engine->GetTypeInfoById(type_id);
      if (plain_collected(type, with_destructor)) {
        auto* next = static_cast<asIScriptObject*>(named);
        // The collector's reference, the one just taken and this probe's.
        const int refs = next->AddRef();
        next->Release();
        if (refs == 3) {
          taken.push_back(next);
          continue;
        }
      }
      engine->ReleaseScriptObject(named, type);
    }
    object->Release();
  }
}

// Whether the collector makes headway through a give-back whose destructors may make new garbage
// as fast as it goes (see collect_script_garbage): at each look, whether it holds fewer objects
// than ever before in the give-back, or fewer of the objects it held when the give-back began (the
// collector numbers its objects in the order they came).
class headway {
 public:
  headway(asIScriptEngine* engine, const std::function<void()>& stop) : stop_(stop) {
    asUINT in_collector = 0;
    engine->GetGCStatistics(&in_collector);
    for (asUINT i = 0; i < in_collector; ++i) {
      asUINT number = 0;
      if (engine->GetObjectInGC(i, &number) >= 0 && number >= came_before_) came_before_ = number + 1;
    }
  }
  bool from_before(asUINT number) const { return number < came_before_; }
  void look(size_t objects, size_t from_before) {
    if (objects < least_ || from_before < least_from_before_) {
      least_ = std::min(least_, objects);
      least_from_before_ = std::min(least_from_before_, from_before);
      looks_without_ = 0;
    } else if (++looks_without_ == looks_allowed) {
      stop_();
    }
  }

 private:
  static constexpr int looks_allowed = 16;
  const std::function<void()>& stop_;
  asUINT came_before_ = 0;
  size_t least_ = SIZE_MAX;
  size_t least_from_before_ = SIZE_MAX;
  int looks_without_ = 0;
};

// Takes apart the dropped objects the collector holds that may be (see take_handles_out); whether
// it holds objects of a class with a destructor. What it holds is a look of `progress`.
bool take_dropped_apart(asIScriptEngine* engine, destructor_classes& with_destructor, headway& progress) {
  asUINT in_collector = 0;
  engine->GetGCStatistics(&in_collector);
  bool destructors = false;
  size_t from_before = 0;
  // All taken before any is changed: a release may run a destructor that adds to the list.
  std::vector<asIScriptObject*> taken;
  for (asUINT i = 0; i < in_collector; ++i) {
    asUINT number = 0;
    void* object = nullptr;
    asITypeInfo* type = nullptr;
    if (engine->GetObjectInGC(i, &number, &object, &type) < 0) continue;
    if (progress.from_before(number)) ++from_before;
    if (!is_script_class(type)) continue;
    if (with_destructor(type)) {
      destructors = true;
      continue;
    }
    auto* script_object = static_cast<asIScriptObject*>(object);
    if (script_object->AddRef() == 2) taken.push_back(script_object);
    else script_object->Release();
  }
  progress.look(in_collector, from_before);
  take_handles_out(engine, taken, with_destructor);
  return destructors;
}

asUINT destroyed_so_far(asIScriptEngine* engine) {
  asUINT destroyed = 0;
  engine->GetGCStatistics(nullptr, &destroyed);
  return destroyed;
}

// One sweep of the collector over all it holds (from wherever its last sweep stopped, then once
// round): every object only it refers to goes, its destructor first. Whether any went.
bool sweep_once(asIScriptEngine* engine) {
  asUINT in_collector = 0;
  engine->GetGCStatistics(&in_collector);
  const asUINT before = destroyed_so_far(engine);
  engine->GarbageCollect(asGC_ONE_STEP | asGC_DESTROY_GARBAGE, 2 * in_collector + 2);
  return destroyed_so_far(engine) != before;
}

}  // namespace

size_t script_held() { return g_held; }
bool script_hold_passed() { return g_passed; }
void clear_script_hold_passed() { g_passed = false; }

AnsiString script_hold_message() {
  const std::string limit = std::to_string(script_hold_limit);
  return g_language_english ? "the script's objects and handles would pass " + limit + "; it was stopped"
                            : "スクリプトのオブジェクトとハンドルが " + limit + " を超えるため止めました";
}

void count_engine_allocations() {
  static const bool installed = [] {
    asSetGlobalMemoryFunctions(engine_alloc, engine_free);
    return true;
  }();
  (void)installed;
  g_class_weight.clear();
}

void note_script_classes(asIScriptModule* module) {
  if (!module) return;
  for (asUINT i = 0; i < module->GetObjectTypeCount(); ++i) {
    const asITypeInfo* type = module->GetObjectTypeByIndex(i);
    if (!type || !(type->GetFlags() & asOBJ_SCRIPT_OBJECT)) continue;
    size_t weight = 1;
    for (asUINT p = 0; p < type->GetPropertyCount(); ++p) {
      int type_id = 0;
      type->GetProperty(p, nullptr, &type_id);
      if (type_id & (asTYPEID_OBJHANDLE | asTYPEID_MASK_OBJECT)) ++weight;
    }
    // The engine allocates whole 32-bit words.
    const size_t size = (type->GetSize() + 3) & ~size_t{3};
    size_t& known = g_class_weight[size];
    if (weight > known) known = weight;
  }
}

bool hold_room_for(size_t weight) {
  if (!passes(weight) || !asGetActiveContext()) return true;
  g_passed = true;
  return false;
}

void hold_add(size_t weight) { g_held += weight; }
void hold_remove(size_t weight) { g_held -= weight; }

AnsiString give_back_message() {
  return tr("destructors kept leaving objects to give back while what the script held was given back; the script "
            "was stopped",
            "スクリプトが持っていたものを解放する間、デストラクタが解放すべきオブジェクトを残し続けたため、"
            "スクリプトを止めました");
}

void collect_script_garbage(asIScriptEngine* engine, const std::function<void()>& stop_destructors) {
  asUINT in_collector = 0;
  engine->GetGCStatistics(&in_collector);
  if (in_collector == 0) return;
  destructor_classes with_destructor;
  headway progress(engine, stop_destructors);
  for (;;) {
    // Garbage in cycles: the collector runs its objects' destructors, then breaks the cycles. A
    // detection it left half done holds references of its own: finished first, so that an object
    // the collector alone refers to has one reference.
    engine->GarbageCollect(asGC_FULL_CYCLE | asGC_DETECT_GARBAGE);
    const asUINT before = destroyed_so_far(engine);
    for (;;) {
      // Without destructors what was taken apart goes in one sweep, and what it held besides
      // (arrays) in the next ones.
      if (!take_dropped_apart(engine, with_destructor, progress)) {
        engine->GarbageCollect(asGC_FULL_CYCLE | asGC_DESTROY_GARBAGE);
        break;
      }
      // An object of a class with a destructor goes in a sweep; what it alone held is then taken
      // apart in the next round.
      if (!sweep_once(engine)) break;
    }
    // What went may have held cycles of garbage: looked for once more.
    if (destroyed_so_far(engine) == before) return;
  }
}

void give_back_globals(asIScriptModule* module, const std::function<void()>& stop_destructors) {
  asIScriptEngine* engine = module->GetEngine();
  // From the last: a removed global's place in the list may be taken by the last one.
  for (asUINT i = module->GetGlobalVarCount(); i-- > 0;) {
    int type_id = 0;
    if (module->GetGlobalVar(i, nullptr, nullptr, &type_id) < 0 || (type_id & asTYPEID_OBJHANDLE) ||
        !(type_id & asTYPEID_MASK_OBJECT))
      continue;
    const asITypeInfo* type = engine->GetTypeInfoById(type_id);
    if (type && (type->GetFlags() & asOBJ_REF)) module->RemoveGlobalVar(i);
  }
  // What the collector keeps goes in it, its destructors run while the handles are there to be
  // seen filled.
  collect_script_garbage(engine, stop_destructors);
  for (bool again = false;; again = true) {
    bool let_go = false;
    for (asUINT i = 0; i < module->GetGlobalVarCount(); ++i) {
      int type_id = 0;
      if (module->GetGlobalVar(i, nullptr, nullptr, &type_id) < 0 || !(type_id & asTYPEID_OBJHANDLE)) continue;
      void* slot = module->GetAddressOfGlobalVar(i);
      void* named = nullptr;
      std::memcpy(&named, slot, sizeof named);
      if (!named) continue;
      if (again && !let_go) stop_destructors();
      let_go = true;
      std::memset(slot, 0, sizeof named);
      engine->ReleaseScriptObject(named, engine->GetTypeInfoById(type_id));
    }
    if (!let_go) return;
    collect_script_garbage(engine, stop_destructors);
  }
}

}  // namespace paint::vsk
