#pragma once
// A service that a lower library calls on a higher one. The lower library owns the hook and its
// default (what happens with no application and no view); the higher library installs the real
// service when it starts, and tests install their own through hook_scope.

#include <functional>
#include <utility>

template <typename Sig>
class hook;

template <typename R, typename... A>
class hook<R(A...)> {
 public:
  using fn_type = std::function<R(A...)>;

  explicit hook(fn_type fallback) : fallback_(std::move(fallback)) {}

  R operator()(A... args) const {
    return installed_ ? installed_(std::forward<A>(args)...) : fallback_(std::forward<A>(args)...);
  }

  // Installs f and returns what was installed before (empty for the default).
  fn_type install(fn_type f) { return std::exchange(installed_, std::move(f)); }
  void reset() { installed_ = nullptr; }
  bool installed() const { return static_cast<bool>(installed_); }

 private:
  fn_type fallback_;
  fn_type installed_;
};

// Installs a service for the lifetime of the scope and puts back the previous one.
template <typename H>
class hook_scope {
 public:
  hook_scope(H& h, typename H::fn_type f) : h_(h), previous_(h.install(std::move(f))) {}
  ~hook_scope() { h_.install(std::move(previous_)); }
  hook_scope(const hook_scope&) = delete;
  hook_scope& operator=(const hook_scope&) = delete;

 private:
  H& h_;
  typename H::fn_type previous_;
};
