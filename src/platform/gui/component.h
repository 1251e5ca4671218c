#pragma once
// The platform library's object roots. TComponent owns the components created with it as their
// owner and frees them when it is freed. Objects with virtual construction and destruction
// hooks are freed through Free (or FreeAndNil): BeforeDestruction runs while the object is still
// whole, so a destroy handler can reach the derived object, which a base destructor cannot.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ansi_string.h"

class TObject {
 public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // Called by the creating code after the constructor of the most derived class (forms run their
  // create handler here).
  virtual void AfterConstruction() {}
  // Called by Free before the destructors run.
  virtual void BeforeDestruction() {}
  // BeforeDestruction, then delete. Never call it on a null pointer; FreeAndNil accepts one.
  void Free();
};

template <typename T>
void FreeAndNil(T*& object) {
  T* o = object;
  object = nullptr;
  if (o) o->Free();
}

// Creates an object and runs its AfterConstruction, as the platform library's constructors do.
template <typename T, typename... A>
T* create_object(A&&... args) {
  T* o = new T(std::forward<A>(args)...);
  o->AfterConstruction();
  return o;
}

using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int i) const { return components_.at(static_cast<size_t>(i)); }
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  void BeforeDestruction() override;
  // Set from BeforeDestruction (or the destructor) on: handlers test it to ignore late events.
  bool Destroying() const { return destroying_; }

  // A token that expires with the object, for work queued to run later (a posted click must
  // not reach a menu item that was freed in between).
  std::weak_ptr<void> lifetime() const { return alive_; }

  AnsiString Name;
  int Tag = 0;

 protected:
  bool destroying_ = false;

 private:
  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
