// PreloadedFiles: the interface's destructor.
#include "gfx/PreloadedFiles.h"

PreloadedFiles::~PreloadedFiles() = default;
