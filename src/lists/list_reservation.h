#pragma once
// Holds a list's reservation for as long as it lives (see ListModel::TryReserve).
// A job that runs on a worker keeps it in a shared_ptr captured by the worker.

#include "lists/list_model.h"

namespace vk {

class ListReservation {
 public:
  explicit ListReservation(ListModel& list) : list_(list), held_(list.TryReserve()) {}
  ~ListReservation() { Release(); }
  ListReservation(const ListReservation&) = delete;
  ListReservation& operator=(const ListReservation&) = delete;

  bool Held() const { return held_; }
  void Release() {
    if (held_) list_.EndReservation();
    held_ = false;
  }

 private:
  ListModel& list_;
  bool held_;
};

}  // namespace vk
