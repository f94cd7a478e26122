// Locatable: a framework object with a rectangle in the layer's own layout
// (x, y signed 16-bit; width, height unsigned 16-bit), so that it can be
// handed to a blit as the destination without conversion. The screens read
// and set its fields directly.
#ifndef QB_GFX_LOCATABLE_H
#define QB_GFX_LOCATABLE_H

#include <SDL.h>

#include "sys/core/Abortable.h"

class Locatable : public Abortable {
public:
    Locatable(int x, int y, int width, int height);

    const MyString& class_name() const override;

    SDL_Rect _rect;
};

#endif
