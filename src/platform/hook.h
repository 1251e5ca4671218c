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

  // The innermost live hook_scope on this hook (kept by hook_scope only).
  void* top_scope = nullptr;

 private:
  fn_type fallback_;
  fn_type installed_;
};

// Installs a service for the lifetime of the scope and puts back the previous one. Scopes on one
// hook may end in any order: a scope that ends while a later one is still alive hands its
// predecessor to that later scope, so the hook never returns to a service whose owner is gone.
template <typename H>
class hook_scope {
 public:
  hook_scope(H& h, typename H::fn_type f)
      : h_(h), previous_(h.install(std::move(f))), below_(static_cast<hook_scope*>(h.top_scope)) {
    if (below_) below_->above_ = this;
    h_.top_scope = this;
  }
  ~hook_scope() {
    if (above_) {
      above_->previous_ = std::move(previous_);
      above_->below_ = below_;
    } else {
      h_.install(std::move(previous_));
      h_.top_scope = below_;
    }
    if (below_) below_->above_ = above_;
  }
  hook_scope(const hook_scope&) = delete;
  hook_scope& operator=(const hook_scope&) = delete;

 private:
  H& h_;
  typename H::fn_type previous_;
  hook_scope* below_ = nullptr;  // the scope that was innermost when this one began
  hook_scope* above_ = nullptr;  // the scope begun next on this hook, while it lives
};
