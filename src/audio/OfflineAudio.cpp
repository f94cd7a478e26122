// OfflineAudio: the stored callback, called by the device's holder.
#include "audio/OfflineAudio.h"

#include "sys/core/TracedCall.h"

// Holds one callback with its user data from startAudio until closeAudio, and render hands both on
// with the caller's buffer; a null callback means stopped.
OfflineAudio::OfflineAudio() : AudioProperties("offline"), _callback(nullptr), _userData(nullptr) {}

const MyString& OfflineAudio::class_name() const
{
    static const MyString name("OfflineAudio");
    return name;
}

void OfflineAudio::startAudio(Callback callback, void* userData)
{
    const TracedCall traced(*this, "startAudio", __FILE__, __LINE__);
    // A second start without a close simply replaces the earlier pair.
    _callback = callback;
    _userData = userData;
}

void OfflineAudio::closeAudio()
{
    _callback = nullptr;
    _userData = nullptr;
}

void OfflineAudio::render(Uint8* buffer, int length)
{
    // While stopped, the buffer keeps its old contents; it is not filled with silence.
    if (_callback != nullptr)
        _callback(_userData, buffer, length);
}
