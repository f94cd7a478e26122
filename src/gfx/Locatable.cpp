// Locatable: the rectangle's constructor and class name. Runs on the thread
// that owns the object; no locking.
#include "gfx/Locatable.h"

Locatable::Locatable(int x, int y, int width, int height)
    : Abortable(""), _rect{static_cast<Sint16>(x), static_cast<Sint16>(y), static_cast<Uint16>(width),
                           static_cast<Uint16>(height)}
{
}

const MyString& Locatable::class_name() const
{
    static const MyString name("Locatable");
    return name;
}
