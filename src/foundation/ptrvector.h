#pragma once
// The typed pointer list used for every list of objects. The list never owns, copies or deletes
// what its elements point to: the object that owns a list deletes the elements before the list
// goes. Only at() checks its index.

#include <cstddef>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename T>
class ptrvector {
 public:
  using value_type = T*;
  using iterator = typename std::vector<T*>::iterator;
  using const_iterator = typename std::vector<T*>::const_iterator;

  ptrvector() = default;
  virtual ~ptrvector() = default;
  ptrvector(const ptrvector&) = default;
  ptrvector& operator=(const ptrvector&) = default;
  ptrvector(ptrvector&&) noexcept = default;
  ptrvector& operator=(ptrvector&&) noexcept = default;

  int size() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }

  // Element i; i >= size throws std::out_of_range (a negative index is a huge unsigned one).
  T*& at(unsigned i) {
    if (i >= items_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return items_[i];
  }
  T* const& at(unsigned i) const {
    if (i >= items_.size()) throw std::out_of_range("invalid vector<T> subscript");
    return items_[i];
  }
  // Unchecked access, as front and back are.
  T*& operator[](size_t i) { return items_[i]; }
  T* const& operator[](size_t i) const { return items_[i]; }
  T*& front() { return items_.front(); }
  T*& back() { return items_.back(); }
  T* front() const { return items_.front(); }
  T* back() const { return items_.back(); }

  void push_back(T* p) { items_.push_back(p); }
  void pop_back() {
    if (!items_.empty()) items_.pop_back();
  }
  // Removes every element equal to p, keeping the order of the others; returns how many went.
  int remove(const T* p) {
    size_t before = items_.size();
    std::erase(items_, p);
    return static_cast<int>(before - items_.size());
  }
  int index_of(const T* p) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i] == p) return static_cast<int>(i);
    return -1;
  }
  // Inserts p before index i; i == size appends.
  void insert(unsigned i, T* p) {
    if (i > items_.size()) throw std::out_of_range("invalid vector<T> subscript");
    items_.insert(items_.begin() + i, p);
  }
  void erase(unsigned i) {
    if (i >= items_.size()) throw std::out_of_range("invalid vector<T> subscript");
    items_.erase(items_.begin() + i);
  }
  // Grows with null pointers or cuts the tail.
  void resize(unsigned n) { items_.resize(n, nullptr); }
  void clear() { items_.clear(); }
  void swap(ptrvector& other) noexcept { items_.swap(other.items_); }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }

 private:
  std::vector<T*> items_;
};

// The untyped list.
using _ptrvector = ptrvector<void>;

// Deletes every element of a list of plain records, in index order, then empties the list.
template <typename T>
void delete_all_items(ptrvector<T>& list) {
  int n = list.size();
  for (int i = 0; i < n; ++i) delete list.at(static_cast<unsigned>(i));
  list.resize(0);
}

// Deletes every element of a list of objects through its (virtual) destructor, then empties it.
template <typename T>
void delete_all(ptrvector<T>& list) {
  for (T* p : list) delete p;
  list.clear();
}
