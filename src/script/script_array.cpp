#include "script/script_array.h"

#include <angelscript.h>
#include <scriptarray.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/language.h"
#include "script/script_hold.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace paint::vsk {

namespace {

// --- what the add-on keeps, as it lays it out ----------------------------------------------------

// An array type's user data of this number is the add-on's cache of its elements' opCmp and
// opEquals: a method is null when the type has none, or more than one (the code then says so).
constexpr asPWORD methods_slot = 1000;
struct element_methods {
  asIScriptFunction* cmp;
  asIScriptFunction* eq;
  int cmp_code;
  int eq_code;
};
// An array's storage is one block: its capacity and its length as two 32-bit counts, then its
// elements. The add-on asks for the size of its header struct (12 bytes: the counts and the
// elements' first byte, padded) less that byte: 11 bytes more than the elements take.
constexpr size_t storage_head = 11;
// The engine's user data of this number is the host's way to stop a running script.
constexpr asPWORD stop_slot = 0x51560001;
using stop_function = std::function<void(const AnsiString&)>;

void* load_pointer(const void* at) {
  void* p;
  std::memcpy(&p, at, sizeof p);
  return p;
}

// Each element a pointer: to an object the array owns, or a handle.
bool pointer_slots(int element_type_id) { return element_type_id & (asTYPEID_OBJHANDLE | asTYPEID_MASK_OBJECT); }
bool pointer_slots(const CScriptArray& a) { return pointer_slots(a.GetElementTypeId()); }

size_t slot_bytes(const asITypeInfo* type) {
  const int id = type->GetSubTypeId();
  return pointer_slots(id) ? sizeof(void*) : static_cast<size_t>(type->GetEngine()->GetSizeOfPrimitiveType(id));
}

const element_methods* methods_of(const CScriptArray& a) {
  return static_cast<const element_methods*>(a.GetArrayObjectType()->GetUserData(methods_slot));
}

// The add-on's exception for elements without the method a call needs.
void no_method_exception(const CScriptArray& a, bool several, const char* methods) {
  const asITypeInfo* element = a.GetArrayObjectType()->GetEngine()->GetTypeInfoById(a.GetElementTypeId());
  const std::string text = std::string("Type '") + element->GetName() +
                           (several ? std::string("' has multiple matching ") + methods + " methods"
                                    : std::string("' does not have a matching ") + methods + " method");
  set_script_exception(text.c_str());
}

// --- counting -----------------------------------------------------------------------------------

// Each block carries what it counted.
struct block_header {
  size_t bytes;   // in the memory budget
  size_t weight;  // in what the scripts hold
};
constexpr size_t block_header_size = 16;  // keeps malloc's alignment
static_assert(sizeof(block_header) <= block_header_size);

// The array type whose blocks the add-on asks for next, innermost last. A factory's array asks for
// its own block, then (the first time for an array of objects or handles) its type's cache, which
// lives as long as the type and counts nothing, then its storage; a method's array only for
// storage.
struct array_work {
  const asITypeInfo* type;
  bool making;
  bool cache_next;
  int blocks = 0;
};
std::vector<array_work> g_work;

class work_on {
 public:
  work_on(const asITypeInfo* type, bool making) {
    const bool cache_next =
        making && (type->GetSubTypeId() & ~asTYPEID_MASK_SEQNBR) && !type->GetUserData(methods_slot);
    g_work.push_back({type, making, cache_next});
  }
  explicit work_on(const CScriptArray& a) : work_on(a.GetArrayObjectType(), false) {}
  ~work_on() { g_work.pop_back(); }
  work_on(const work_on&) = delete;
  work_on& operator=(const work_on&) = delete;
};

size_t storage_weight(const asITypeInfo* type, size_t size) {
  if (!pointer_slots(type->GetSubTypeId()) || size < storage_head) return 1;
  return 1 + (size - storage_head) / sizeof(void*);
}

// Whether a running script would pass a limit with these; the limit passed is noted, and the
// host's line names it.
bool passes_a_limit(size_t bytes, size_t weight) {
  if (!asGetActiveContext()) return false;
  if (script_memory_in_use() + bytes > script_memory_budget) {
    note_script_memory_passed();
    return true;
  }
  return !hold_room_for(weight);
}

void* array_alloc(size_t size) {
  size_t bytes = 0, weight = 0;
  if (!g_work.empty()) {
    array_work& work = g_work.back();
    const int block = work.blocks++;
    const bool own = work.making && block == 0;
    const bool cache = work.making && block == 1 && work.cache_next;
    if (!cache) {
      bytes = size;
      weight = own ? 1 : storage_weight(work.type, size);
      // A factory has checked its blocks before it began.
      if (!work.making && passes_a_limit(bytes, weight)) return nullptr;
    }
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + block_header_size));
  if (!block) return nullptr;
  *reinterpret_cast<block_header*>(block) = {bytes, weight};
  detail::script_bytes += bytes;
  hold_add(weight);
  return block + block_header_size;
}

void array_free(void* p) {
  if (!p) return;
  unsigned char* block = static_cast<unsigned char*>(p) - block_header_size;
  const block_header header = *reinterpret_cast<block_header*>(block);
  detail::script_bytes -= header.bytes;
  hold_remove(header.weight);
  std::free(block);
}

// Whether the array a factory is about to make fits the limits; when not, the script's exception
// is set (the host's line names the limit) and nothing is made.
bool room_to_make(const asITypeInfo* type, asUINT length) {
  const size_t slot = slot_bytes(type);
  // A length the add-on cannot hold it refuses itself, with its own exception.
  const size_t slots = length <= (size_t{0xFFFFFFFF} - storage_head) / slot ? length : 0;
  const size_t bytes = sizeof(CScriptArray) + storage_head + slot * slots;
  const size_t weight = 2 + (pointer_slots(type->GetSubTypeId()) ? slots : 0);
  if (!passes_a_limit(bytes, weight)) return true;
  set_script_exception("Out of memory");
  return false;
}

// --- arrays in use ----------------------------------------------------------------------------------

std::vector<const CScriptArray*> g_in_use;

void release_array(const CScriptArray* a);

// Keeps an array alive and in use while a call of its own may run script code; a null array is
// nothing (an array of numbers runs none).
class in_use {
 public:
  explicit in_use(const CScriptArray* a) : a_(a) {
    if (!a_) return;
    a_->AddRef();
    g_in_use.push_back(a_);
  }
  ~in_use() {
    if (!a_) return;
    g_in_use.pop_back();
    release_array(a_);
  }
  in_use(const in_use&) = delete;
  in_use& operator=(const in_use&) = delete;

 private:
  const CScriptArray* a_;
};

const CScriptArray* if_calls_back(const CScriptArray& a) { return pointer_slots(a) ? &a : nullptr; }

// An array in use keeps its storage, length and order: the script that tries to change them is
// stopped, and the call does nothing.
bool refused_in_use(const CScriptArray* a) {
  if (std::find(g_in_use.begin(), g_in_use.end(), a) == g_in_use.end()) return false;
  if (asIScriptContext* ctx = asGetActiveContext()) {
    const AnsiString why = array_in_use_message();
    auto* stop = static_cast<stop_function*>(ctx->GetEngine()->GetUserData(stop_slot));
    if (stop && *stop) (*stop)(why);
    else ctx->SetException(why.c_str());
  }
  return true;
}

// Elements taken out of an array, released when this goes: after the array is whole again and no
// longer in use, so that their destructors find it so.
class taken_out {
 public:
  taken_out() = default;
  ~taken_out() {
    for (void* p : items_)
      if (p) engine_->ReleaseScriptObject(p, type_);
  }
  taken_out(const taken_out&) = delete;
  taken_out& operator=(const taken_out&) = delete;

  // Takes the elements [from, to) out of an array of objects or handles: their slots are null,
  // so that the add-on releases nothing while it removes them.
  void take(CScriptArray& a, asUINT from, asUINT to) {
    if (!pointer_slots(a) || from >= to) return;
    note(a);
    auto** slots = static_cast<void**>(a.GetBuffer());
    items_.reserve(items_.size() + (to - from));
    for (asUINT i = from; i < to; ++i) {
      items_.push_back(slots[i]);
      slots[i] = nullptr;
    }
  }
  // A reference of the array's element type, released with the others.
  void add(const CScriptArray& a, void* p) {
    note(a);
    items_.push_back(p);
  }

 private:
  void note(const CScriptArray& a) {
    type_ = a.GetArrayObjectType()->GetSubType();
    engine_ = a.GetArrayObjectType()->GetEngine();
  }
  std::vector<void*> items_;
  asIScriptEngine* engine_ = nullptr;
  asITypeInfo* type_ = nullptr;
};

// The elements of objects of reference types (script classes, arrays) and handles: releasing
// them may run script code.
bool elements_run_script(const CScriptArray& a) {
  const int id = a.GetElementTypeId();
  if (id & asTYPEID_OBJHANDLE) return true;
  return (id & asTYPEID_MASK_OBJECT) && (a.GetArrayObjectType()->GetSubType()->GetFlags() & asOBJ_REF);
}

// An array's last reference: its elements are taken out and go while it lives, empty and in use.
// Their destructors may still reach it (a module's global variable names the array until its
// release returns), but not give it new elements, which would go the same way without end.
void release_array(const CScriptArray* a) {
  auto* array = const_cast<CScriptArray*>(a);
  if (array->GetRefCount() == 1 && !array->IsEmpty() && elements_run_script(*array)) {
    in_use use(array);
    taken_out taken;
    taken.take(*array, 0, array->GetSize());
    array->Resize(0);
  }
  a->Release();
}

// The elements [start, end) of an array, copied for calls that run script code. A copied handle
// holds a reference of its own until it is put back or the copy goes; an object the array owns
// lives as long as the array, in use, keeps it.
class element_copy {
 public:
  element_copy(const CScriptArray& a, asUINT start, asUINT end)
      : array_(const_cast<CScriptArray&>(a)), element_type_(a.GetArrayObjectType()->GetSubType()),
        start_(start), count_(end - start), slot_(slot_bytes(a.GetArrayObjectType())),
        handles_(a.GetElementTypeId() & asTYPEID_OBJHANDLE), objects_(pointer_slots(a) && !handles_),
        bytes_(count_ * slot_) {
    if (count_ == 0) return;
    std::memcpy(bytes_.data(), static_cast<unsigned char*>(array_.GetBuffer()) + size_t{start_} * slot_, bytes_.size());
    if (!handles_) return;
    for (size_t i = 0; i < count_; ++i)
      if (void* p = pointer(i)) element_type_->GetEngine()->AddRefScriptObject(p, element_type_);
    owns_handles_ = true;
  }
  // The array may be gone by now: the handles' references go by their type.
  ~element_copy() {
    if (!owns_handles_) return;
    for (size_t i = 0; i < count_; ++i)
      if (void* p = pointer(i)) element_type_->GetEngine()->ReleaseScriptObject(p, element_type_);
  }
  element_copy(const element_copy&) = delete;
  element_copy& operator=(const element_copy&) = delete;

  size_t count() const { return count_; }
  size_t slot_size() const { return slot_; }
  unsigned char* at(size_t i) { return bytes_.data() + i * slot_; }
  // The element's object or handle's object (arrays of objects or handles).
  void* pointer(size_t i) const { return load_pointer(bytes_.data() + i * slot_); }
  // What a script call takes for a copied element at `item`: a reference to the value or the
  // handle, or the object itself.
  void* reference(unsigned char* item) const { return objects_ ? load_pointer(item) : item; }
  // Sorting pointers in place (arrays of objects or handles).
  void** pointers() { return reinterpret_cast<void**>(bytes_.data()); }

  // Writes the copy into the range it came from, in its present order. The copy's handles take the
  // places of the array's; those are kept in `replaced`, to be released once the array is whole.
  void put_back(taken_out& replaced) {
    if (count_ == 0 || array_.GetSize() < start_ + count_) return;
    unsigned char* slots = static_cast<unsigned char*>(array_.GetBuffer()) + size_t{start_} * slot_;
    if (handles_) {
      for (size_t i = 0; i < count_; ++i) replaced.add(array_, load_pointer(slots + i * slot_));
      owns_handles_ = false;
    }
    std::memcpy(slots, bytes_.data(), bytes_.size());
  }

 private:
  CScriptArray& array_;
  asITypeInfo* element_type_;
  asUINT start_;
  size_t count_;
  size_t slot_;
  bool handles_;
  bool objects_;
  bool owns_handles_ = false;
  std::vector<unsigned char> bytes_;
};

// The calls into the script that comparisons make: in the running context's nested state, as
// the add-on makes them, or in a context of the engine's when none runs. Once a call is aborted
// (Esc, a limit, a stop) no other is made, and the running context is aborted as they end.
class script_calls {
 public:
  explicit script_calls(asIScriptEngine* engine) : engine_(engine) {
    ctx_ = asGetActiveContext();
    if (ctx_ && ctx_->GetEngine() == engine && ctx_->PushState() >= 0) nested_ = true;
    else ctx_ = engine->RequestContext();
    stopped_ = !ctx_;
  }
  ~script_calls() {
    if (!ctx_) return;
    if (!nested_) {
      engine_->ReturnContext(ctx_);
      return;
    }
    const asEContextState state = ctx_->GetState();
    ctx_->PopState();
    if (state == asEXECUTION_ABORTED) ctx_->Abort();
  }
  script_calls(const script_calls&) = delete;
  script_calls& operator=(const script_calls&) = delete;

  bool stopped() const { return stopped_; }
  // less(a, b) of the funcdef less, its answer in `answer`; false when the call does not finish.
  bool less(asIScriptFunction* f, void* a, void* b, bool& answer) {
    if (stopped_ || ctx_->Prepare(f) < 0) return false;
    ctx_->SetArgAddress(0, a);
    ctx_->SetArgAddress(1, b);
    if (!finished()) return false;
    answer = *static_cast<bool*>(ctx_->GetAddressOfReturnValue());
    return true;
  }
  // object.method(other) of an opCmp (the answer in `result`) or an opEquals; false when the call
  // does not finish.
  bool compare(asIScriptFunction* method, void* object, void* other, int& result) {
    if (!call(method, object, other)) return false;
    result = static_cast<int>(ctx_->GetReturnDWord());
    return true;
  }
  bool equals(asIScriptFunction* method, void* object, void* other) {
    return call(method, object, other) && ctx_->GetReturnByte() != 0;
  }

 private:
  bool call(asIScriptFunction* method, void* object, void* other) {
    if (stopped_ || ctx_->Prepare(method) < 0) return false;
    ctx_->SetObject(object);
    ctx_->SetArgObject(0, other);
    return finished();
  }
  bool finished() {
    const int r = ctx_->Execute();
    if (r == asEXECUTION_ABORTED) stopped_ = true;
    return r == asEXECUTION_FINISHED;
  }

  asIScriptEngine* engine_;
  asIScriptContext* ctx_ = nullptr;
  bool nested_ = false;
  bool stopped_ = false;
};

// The add-on's test of two elements (objects or handles) for find and ==: the same handle, else
// opEquals, else opCmp answering 0.
bool same_element(script_calls& calls, const element_methods* methods, bool handles, void* a, void* b) {
  if (handles && a == b) return true;
  if (!methods) return false;
  if (methods->eq) return calls.equals(methods->eq, a, b);
  int order = 0;
  return methods->cmp && calls.compare(methods->cmp, a, b, order) && order == 0;
}

// The add-on's sort with a callback, a selection sort, on the copy: the same calls in the same
// order and the same exchanges. A call that does not finish ends the search for the element that
// goes next.
void selection_sort(element_copy& items, script_calls& calls, asIScriptFunction* less) {
  const size_t slot = items.slot_size();
  alignas(8) unsigned char held[8];  // an element takes at most 8 bytes
  for (size_t i = 0; i < items.count() && !calls.stopped(); ++i) {
    size_t least = i;
    for (size_t j = i + 1; j < items.count(); ++j) {
      bool before = false;
      if (!calls.less(less, items.reference(items.at(j)), items.reference(items.at(least)), before)) break;
      if (before) least = j;
    }
    if (least == i) continue;
    std::memcpy(held, items.at(i), slot);
    std::memcpy(items.at(i), items.at(least), slot);
    std::memcpy(items.at(least), held, slot);
  }
}

// std::sort, as the add-on sorts by opCmp, of pointers lying between two sentinels that no
// comparison puts before anything: the sort's unchecked loops stop at them, so that comparisons
// that contradict each other cannot take it past the range. Comparisons that agree never reach
// them, and the calls are the add-on's.
template <typename Less>
void bounded_sort(void** items, size_t n, Less less) {
  static char left, right;  // no element has their addresses
  std::vector<void*> padded(n + 2);
  padded[0] = &left;
  padded[n + 1] = &right;
  std::copy(items, items + n, padded.data() + 1);
  std::sort(padded.data() + 1, padded.data() + 1 + n, [&](void* a, void* b) {
    if (a == &left || a == &right || b == &left || b == &right) return false;
    return less(a, b);
  });
  std::copy(padded.data() + 1, padded.data() + 1 + n, items);
}

// --- the template's behaviours -------------------------------------------------------------------

bool has_default_constructor(const asITypeInfo* type) {
  for (asUINT i = 0; i < type->GetBehaviourCount(); ++i) {
    asEBehaviours behaviour;
    const asIScriptFunction* f = type->GetBehaviourByIndex(i, &behaviour);
    if (behaviour == asBEHAVE_CONSTRUCT && f->GetParamCount() == 0) return true;
  }
  return false;
}

bool has_default_factory(const asITypeInfo* type) {
  for (asUINT i = 0; i < type->GetFactoryCount(); ++i)
    if (type->GetFactoryByIndex(i)->GetParamCount() == 0) return true;
  return false;
}

// Whether array<T> can be made for this T (its elements are made by default), and whether the
// garbage collector can leave its arrays alone: those of numbers, and those of objects or handles
// that can refer to nothing that refers back, as the add-on decides it.
bool array_type_fits(asITypeInfo* type, bool& no_garbage_collection) {
  const int id = type->GetSubTypeId();
  if (id == asTYPEID_VOID) return false;
  asIScriptEngine* engine = type->GetEngine();
  if (!(id & asTYPEID_OBJHANDLE) && !(id & asTYPEID_MASK_OBJECT)) {
    // Numbers and enums cannot refer to anything.
    no_garbage_collection = true;
    return true;
  }
  const asITypeInfo* element = engine->GetTypeInfoById(id);
  const asDWORD flags = element->GetFlags();
  if (id & asTYPEID_OBJHANDLE) {
    // A script class that is not final may have a collected subclass.
    if (!(flags & asOBJ_GC) && (!(flags & asOBJ_SCRIPT_OBJECT) || (flags & asOBJ_NOINHERIT)))
      no_garbage_collection = true;
    return true;
  }
  if ((flags & asOBJ_VALUE) && !(flags & asOBJ_POD) && !has_default_constructor(element)) {
    engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, "The subtype has no default constructor");
    return false;
  }
  if ((flags & asOBJ_REF) &&
      (engine->GetEngineProperty(asEP_DISALLOW_VALUE_ASSIGN_FOR_REF_TYPE) || !has_default_factory(element))) {
    engine->WriteMessage("array", 0, 0, asMSGTYPE_ERROR, "The subtype has no default factory");
    return false;
  }
  if (!(flags & asOBJ_GC)) no_garbage_collection = true;
  return true;
}

void free_element_methods(asITypeInfo* type) { array_free(type->GetUserData(methods_slot)); }

// The add-on's factory of that array of that length, once the limits leave room for it.
template <typename... Rest>
CScriptArray* make(asITypeInfo* type, asUINT length, Rest... rest) {
  if (!room_to_make(type, length)) return nullptr;
  work_on work(type, true);
  return CScriptArray::Create(type, rest...);
}

CScriptArray* make_empty(asITypeInfo* type) { return make(type, 0); }
CScriptArray* make_of_length(asITypeInfo* type, asUINT length) { return make(type, length, length); }
CScriptArray* make_filled(asITypeInfo* type, asUINT length, void* value) { return make(type, length, length, value); }

// The engine's list: its length as a 32-bit count, then the values.
CScriptArray* make_listed(asITypeInfo* type, void* list) {
  asUINT length;
  std::memcpy(&length, list, sizeof length);
  return make(type, length, list);
}

// The collector ends a cycle the array is in.
void release_all_handles(CScriptArray* self, asIScriptEngine* engine) {
  taken_out taken;
  taken.take(*self, 0, self->GetSize());
  self->ReleaseAllHandles(engine);
}

// --- the methods ------------------------------------------------------------------------------------

CScriptArray& assign(CScriptArray* self, const CScriptArray& other) {
  if (refused_in_use(self)) return *self;
  taken_out taken;
  in_use use(if_calls_back(*self)), use_other(if_calls_back(other));
  work_on work(*self);
  if (&other != self && other.GetArrayObjectType() == self->GetArrayObjectType())
    taken.take(*self, other.GetSize(), self->GetSize());
  *self = other;
  return *self;
}

void insert_at(CScriptArray* self, asUINT index, void* value) {
  if (refused_in_use(self)) return;
  in_use use(if_calls_back(*self));
  work_on work(*self);
  self->InsertAt(index, value);
}

void insert_array_at(CScriptArray* self, asUINT index, const CScriptArray& other) {
  if (refused_in_use(self)) return;
  in_use use(if_calls_back(*self)), use_other(if_calls_back(other));
  work_on work(*self);
  self->InsertAt(index, other);
}

void insert_last(CScriptArray* self, void* value) { insert_at(self, self->GetSize(), value); }

void remove_at(CScriptArray* self, asUINT index) {
  if (refused_in_use(self)) return;
  taken_out taken;
  if (index < self->GetSize()) taken.take(*self, index, index + 1);
  self->RemoveAt(index);
}

void remove_last(CScriptArray* self) {
  if (refused_in_use(self)) return;
  taken_out taken;
  if (!self->IsEmpty()) taken.take(*self, self->GetSize() - 1, self->GetSize());
  self->RemoveLast();
}

void remove_range(CScriptArray* self, asUINT start, asUINT count) {
  if (refused_in_use(self)) return;
  const asUINT size = self->GetSize();
  taken_out taken;
  if (count > 0 && start <= size) {
    // The add-on's end of the range wraps past 2^32.
    count = static_cast<asUINT>(std::min<uint64_t>(count, size - start));
    taken.take(*self, start, start + count);
  }
  self->RemoveRange(start, count);
}

void reserve(CScriptArray* self, asUINT length) {
  if (refused_in_use(self)) return;
  work_on work(*self);
  self->Reserve(length);
}

void resize(CScriptArray* self, asUINT length) {
  if (refused_in_use(self)) return;
  taken_out taken;
  in_use use(if_calls_back(*self));
  work_on work(*self);
  if (length < self->GetSize()) taken.take(*self, length, self->GetSize());
  self->Resize(length);
}

void reverse(CScriptArray* self) {
  if (refused_in_use(self)) return;
  self->Reverse();
}

// sortAsc and sortDesc: numbers by the add-on, objects and handles by their opCmp on a copy.
void sort_ordered(CScriptArray* self, asUINT start, asUINT count, bool ascending) {
  if (refused_in_use(self)) return;
  const element_methods* methods = pointer_slots(*self) ? methods_of(*self) : nullptr;
  if (pointer_slots(*self) && (!methods || !methods->cmp)) {
    no_method_exception(*self, methods && methods->cmp_code == asMULTIPLE_FUNCTIONS, "opCmp");
    return;
  }
  if (count < 2) return;
  // The add-on reckons the range in 32-bit signed numbers, which wrap.
  if (start >= self->GetSize() || uint64_t{start} + count > self->GetSize()) {
    set_script_exception("Index out of bounds");
    return;
  }
  if (!methods) {
    if (ascending) self->SortAsc(start, count);
    else self->SortDesc(start, count);
    return;
  }
  taken_out replaced;
  element_copy items(*self, start, start + count);
  {
    in_use use(self);
    {
      script_calls calls(self->GetArrayObjectType()->GetEngine());
      // Null handles first, as the add-on orders them.
      bounded_sort(items.pointers(), items.count(), [&](void* a, void* b) {
        if (!ascending) std::swap(a, b);
        if (!a) return true;
        if (!b) return false;
        int order = 0;
        return calls.compare(methods->cmp, a, b, order) && order < 0;
      });
    }
    items.put_back(replaced);
  }
}

void sort_asc(CScriptArray* self) { sort_ordered(self, 0, self->GetSize(), true); }
void sort_asc_range(CScriptArray* self, asUINT start, asUINT count) { sort_ordered(self, start, count, true); }
void sort_desc(CScriptArray* self) { sort_ordered(self, 0, self->GetSize(), false); }
void sort_desc_range(CScriptArray* self, asUINT start, asUINT count) { sort_ordered(self, start, count, false); }

void sort_with(CScriptArray* self, asIScriptFunction* less, asUINT start, asUINT count) {
  if (refused_in_use(self)) return;
  if (count < 2) return;
  const asUINT size = self->GetSize();
  if (start >= size) {
    set_script_exception("Index out of bounds");
    return;
  }
  const asUINT end = static_cast<asUINT>(std::min<uint64_t>(uint64_t{start} + count, size));
  taken_out replaced;
  element_copy items(*self, start, end);
  {
    in_use use(self);
    {
      script_calls calls(self->GetArrayObjectType()->GetEngine());
      if (less) selection_sort(items, calls, less);
    }
    items.put_back(replaced);
  }
}

int find_from(CScriptArray* self, asUINT start, void* value) {
  if (!pointer_slots(*self)) return self->Find(start, value);
  const element_methods* methods = methods_of(*self);
  if (!methods || (!methods->cmp && !methods->eq)) {
    no_method_exception(*self, methods && methods->eq_code == asMULTIPLE_FUNCTIONS, "opEquals or opCmp");
    return -1;
  }
  const asUINT size = self->GetSize();
  if (start >= size) return -1;
  const bool handles = self->GetElementTypeId() & asTYPEID_OBJHANDLE;
  element_copy items(*self, start, size);
  in_use use(self);
  script_calls calls(self->GetArrayObjectType()->GetEngine());
  for (size_t i = 0; i < items.count() && !calls.stopped(); ++i)
    // A handle's value is read at each comparison, as the add-on reads it.
    if (same_element(calls, methods, handles, items.pointer(i), handles ? load_pointer(value) : value))
      return static_cast<int>(start + i);
  return -1;
}

int find(CScriptArray* self, void* value) { return find_from(self, 0, value); }

bool equals(CScriptArray* self, const CScriptArray& other) {
  if (!pointer_slots(*self)) return *self == other;
  if (other.GetArrayObjectType() != self->GetArrayObjectType() || other.GetSize() != self->GetSize()) return false;
  const bool handles = self->GetElementTypeId() & asTYPEID_OBJHANDLE;
  const element_methods* methods = methods_of(*self);
  element_copy mine(*self, 0, self->GetSize()), theirs(other, 0, other.GetSize());
  in_use use(self), use_other(&other);
  script_calls calls(self->GetArrayObjectType()->GetEngine());
  for (size_t i = 0; i < mine.count(); ++i)
    if (calls.stopped() || !same_element(calls, methods, handles, mine.pointer(i), theirs.pointer(i)))
      return false;
  return true;
}

void check(int result) {
  if (result < 0) throw std::runtime_error("error");
}

}  // namespace

AnsiString array_in_use_message() {
  return tr("an array cannot change its length or order while it is being sorted, searched or compared, or while "
            "its elements are made, copied or destroyed; the script was stopped",
            "並べ替え・検索・比較の途中の配列と、要素の作成・コピー・破棄の途中の配列は、長さも順序も変えられないため、"
            "スクリプトを止めました");
}

void register_script_array(asIScriptEngine* e, std::function<void(const AnsiString& why)> stop) {
  CScriptArray::SetMemoryFunctions(array_alloc, array_free);
  e->SetUserData(new stop_function(std::move(stop)), stop_slot);
  e->SetEngineUserDataCleanupCallback(
      [](asIScriptEngine* engine) { delete static_cast<stop_function*>(engine->GetUserData(stop_slot)); }, stop_slot);
  e->SetTypeInfoUserDataCleanupCallback(free_element_methods, methods_slot);
  const char* const a = "array<T>";
  check(e->RegisterObjectType("array<class T>", 0, asOBJ_REF | asOBJ_GC | asOBJ_TEMPLATE));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_TEMPLATE_CALLBACK, "bool f(int&in, bool&out)", asFUNCTION(array_type_fits),
                                   asCALL_CDECL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_FACTORY, "array<T>@ f(int&in)", asFUNCTION(make_empty), asCALL_CDECL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length) explicit",
                                   asFUNCTION(make_of_length), asCALL_CDECL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_FACTORY, "array<T>@ f(int&in, uint length, const T &in value)",
                                   asFUNCTION(make_filled), asCALL_CDECL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_LIST_FACTORY, "array<T>@ f(int&in type, int&in list) {repeat T}",
                                   asFUNCTION(make_listed), asCALL_CDECL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_ADDREF, "void f()", asMETHOD(CScriptArray, AddRef), asCALL_THISCALL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_RELEASE, "void f()", asFUNCTION(release_array), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "T &opIndex(uint index)", asMETHODPR(CScriptArray, At, (asUINT), void*),
                                asCALL_THISCALL));
  check(e->RegisterObjectMethod(a, "const T &opIndex(uint index) const",
                                asMETHODPR(CScriptArray, At, (asUINT) const, const void*), asCALL_THISCALL));
  check(e->RegisterObjectMethod(a, "array<T> &opAssign(const array<T>&in)", asFUNCTION(assign), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void insertAt(uint index, const T&in value)", asFUNCTION(insert_at),
                                asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void insertAt(uint index, const array<T>& arr)", asFUNCTION(insert_array_at),
                                asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void insertLast(const T&in value)", asFUNCTION(insert_last), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void removeAt(uint index)", asFUNCTION(remove_at), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void removeLast()", asFUNCTION(remove_last), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void removeRange(uint start, uint count)", asFUNCTION(remove_range),
                                asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "uint length() const", asMETHOD(CScriptArray, GetSize), asCALL_THISCALL));
  check(e->RegisterObjectMethod(a, "void reserve(uint length)", asFUNCTION(reserve), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void resize(uint length)", asFUNCTION(resize), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void sortAsc()", asFUNCTION(sort_asc), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void sortAsc(uint startAt, uint count)", asFUNCTION(sort_asc_range),
                                asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void sortDesc()", asFUNCTION(sort_desc), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void sortDesc(uint startAt, uint count)", asFUNCTION(sort_desc_range),
                                asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "void reverse()", asFUNCTION(reverse), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "int find(const T&in if_handle_then_const value) const", asFUNCTION(find),
                                asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "int find(uint startAt, const T&in if_handle_then_const value) const",
                                asFUNCTION(find_from), asCALL_CDECL_OBJFIRST));
  // findByRef compares addresses: it calls no script.
  check(e->RegisterObjectMethod(a, "int findByRef(const T&in if_handle_then_const value) const",
                                asMETHODPR(CScriptArray, FindByRef, (void*) const, int), asCALL_THISCALL));
  check(e->RegisterObjectMethod(a, "int findByRef(uint startAt, const T&in if_handle_then_const value) const",
                                asMETHODPR(CScriptArray, FindByRef, (asUINT, void*) const, int), asCALL_THISCALL));
  check(e->RegisterObjectMethod(a, "bool opEquals(const array<T>&in) const", asFUNCTION(equals), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectMethod(a, "bool isEmpty() const", asMETHOD(CScriptArray, IsEmpty), asCALL_THISCALL));
  check(e->RegisterFuncdef("bool array<T>::less(const T&in if_handle_then_const a, const T&in if_handle_then_const b)"));
  check(e->RegisterObjectMethod(a, "void sort(const less &in, uint startAt = 0, uint count = uint(-1))",
                                asFUNCTION(sort_with), asCALL_CDECL_OBJFIRST));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_GETREFCOUNT, "int f()", asMETHOD(CScriptArray, GetRefCount),
                                   asCALL_THISCALL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_SETGCFLAG, "void f()", asMETHOD(CScriptArray, SetFlag), asCALL_THISCALL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_GETGCFLAG, "bool f()", asMETHOD(CScriptArray, GetFlag), asCALL_THISCALL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_ENUMREFS, "void f(int&in)", asMETHOD(CScriptArray, EnumReferences),
                                   asCALL_THISCALL));
  check(e->RegisterObjectBehaviour(a, asBEHAVE_RELEASEREFS, "void f(int&in)", asFUNCTION(release_all_handles),
                                   asCALL_CDECL_OBJFIRST));
  check(e->RegisterDefaultArrayType(a));
}

}  // namespace paint::vsk
