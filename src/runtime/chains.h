// Records chained through their `next` member.
#pragma once

// The chain in reverse order; the new first record.
template <class T>
T* reverse_chain(T* first) {
  T* reversed = nullptr;
  while (first) {
    T* next = static_cast<T*>(first->next);
    first->next = reversed;
    reversed = first;
    first = next;
  }
  return reversed;
}
