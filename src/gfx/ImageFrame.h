// ImageFrame: the owner of one surface. It loads a picture file, frees its
// surface when it dies or is given another, and draws it with the layer's
// blit. Frames can be copied and assigned only while both are empty, so that
// a vector of frames can grow and its elements be loaded in place.
//
// Runs on the thread that builds or draws a screen; no locking.
#ifndef QB_GFX_IMAGEFRAME_H
#define QB_GFX_IMAGEFRAME_H

#include <SDL.h>

#include "gfx/PngReader.h"
#include "gfx/SurfacePtr.h"
#include "sys/core/Abortable.h"

class ImageFrame : public Abortable {
public:
    explicit ImageFrame(SurfacePtr data = nullptr);
    ImageFrame(const ImageFrame& other);
    ImageFrame& operator=(const ImageFrame& other);
    ~ImageFrame() override;

    const MyString& class_name() const override;

    SDL_Surface* data() const { return _data.get(); }

    // The picture in a file, or null when it cannot be read as one. Only a
    // regular file is opened: opening a pipe or a device can wait for ever.
    // Raises nothing but std::bad_alloc (SurfaceUnavailable when the picture's
    // surface cannot be had); safe on several threads at once, each with its
    // scratch.
    static SurfacePtr readPicture(const MyString& path, PngScratch& scratch);

    // Raises "cannot load %q" when the file cannot be read as a picture, and
    // lets std::bad_alloc (SurfaceUnavailable among them) through when memory
    // runs out; the frame is empty then.
    void load(const MyString& path);
    // Loads, then turns pixels of the key's RGB transparent (keyToAlpha).
    void load(const MyString& path, Uint32 key);
    void free();
    void setData(SurfacePtr data);
    void setAlpha(int alpha);
    // Rectangles may be null (the whole source, the destination's origin).
    void blit(SDL_Surface* target, SDL_Rect* source, SDL_Rect* destination);
    void blitAt(SDL_Surface* target, int x, int y);

    SurfacePtr _data;
};

#endif
