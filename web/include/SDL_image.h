// The image loader's header as the web build sees it. The web page has no
// image loader: every picture goes through the program's own reader
// (readPng). The decoders still set the loader up before they start
// (IMG_Init), which here has nothing to do; any other use of the loader
// fails to compile, so none can slip in.
#ifndef QB_WEB_SDL_IMAGE_H
#define QB_WEB_SDL_IMAGE_H

#define IMG_INIT_PNG 2

inline int IMG_Init(int flags)
{
    return flags;
}

#endif
