// MyVector: the standard vector with an index operator that checks its bounds
// through the assertion facility. Not synchronised.
#ifndef QB_SYS_UTIL_MYVECTOR_H
#define QB_SYS_UTIL_MYVECTOR_H

#include <vector>

#include "sys/core/Assertion.h"

template <typename T>
class MyVector : public std::vector<T> {
public:
    using std::vector<T>::vector;
    using std::vector<T>::size;  // unqualified in the check's expression text

    T& operator[](int n)
    {
        check(n);
        return std::vector<T>::operator[](static_cast<std::size_t>(n));
    }

    const T& operator[](int n) const
    {
        check(n);
        return std::vector<T>::operator[](static_cast<std::size_t>(n));
    }

private:
    // The sign first, so that -1 reports "n >= 0".
    void check(int n) const
    {
        QB_ASSERT(n >= 0);
        QB_ASSERT(n < (int)size());
    }
};

#endif
