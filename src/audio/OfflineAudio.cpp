// OfflineAudio: the stored callback, called by the device's holder.
#include "audio/OfflineAudio.h"

OfflineAudio::OfflineAudio() : AudioProperties("offline"), _callback(nullptr), _userData(nullptr) {}

const MyString& OfflineAudio::class_name() const
{
    static const MyString name("OfflineAudio");
    return name;
}

void OfflineAudio::startAudio(Callback callback, void* userData)
{
    enter("startAudio", __FILE__, __LINE__);
    _callback = callback;
    _userData = userData;
    leave(__FILE__, __LINE__);
}

void OfflineAudio::closeAudio()
{
    _callback = nullptr;
    _userData = nullptr;
}

void OfflineAudio::render(Uint8* buffer, int length)
{
    if (_callback != nullptr)
        _callback(_userData, buffer, length);
}
