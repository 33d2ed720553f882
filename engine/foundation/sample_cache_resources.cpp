// The resource manager's sound operations: the effects library, loaded once
// per process, and the samples it caches from files, registered sound
// resources and the executable's own resources.
#include <cstring>
#include <string>

#include "engine/foundation/engine_paths.h"
#include "engine/foundation/resource_manager.h"
#include "platform/gui/resources.h"

namespace {

constexpr DWORD kSoundLibraryLoaded = 1;

}  // namespace

SampleCache* ResourceManager::LoadBass()
{
    if (!(soundFlags_ & kSoundLibraryLoaded)) {
        if (!samples_.Open())
            return nullptr;
        soundFlags_ |= kSoundLibraryLoaded;
    }
    return &samples_;
}

void ResourceManager::FreeBass()
{
    samples_.Close();
    soundFlags_ &= ~kSoundLibraryLoaded;
}

SampleHandle ResourceManager::FindSample(const char* name) const
{
    return (soundFlags_ & kSoundLibraryLoaded) && name ? samples_.Find(name) : 0;
}

// The registered sound resource stem + ".sound", read for the sample and
// dropped again; cached under the caller's path.
SampleHandle ResourceManager::LoadRegisteredSample(const char* stem, const char* path)
{
    const std::string name = std::string(stem) + ".sound";
    ResourceRecord* record = GetRecordByName(name.c_str());
    if (!record || !record->data)
        return 0;
    const SampleHandle sample = samples_.LoadBytes(path, record->data, record->length);
    UnloadResource(record->primaryKey);
    return sample;
}

SampleHandle ResourceManager::LoadSample(const char* path)
{
    if (!(soundFlags_ & kSoundLibraryLoaded) || !path)
        return 0;
    char stem[260];
    char extension[260];
    GetFileStem(path, stem);
    GetFileExtLower(path, extension);
    if (!std::strcmp(extension, ".wav") || !std::strcmp(extension, ".mp3") || !std::strcmp(extension, ".ogg"))
        return samples_.LoadFile(path, path);
    if (!std::strcmp(extension, ".sound")) {
        if (SampleHandle sample = samples_.LoadFile(path, path))
            return sample;
        return LoadRegisteredSample(stem, path);
    }
    if (!extension[0])
        return LoadRegisteredSample(stem, path);
    return 0;
}

SampleHandle ResourceManager::LoadSampleFromResource(int number, const char* name, const char* type)
{
    // Resource numbers are 16 bits; no other number names one.
    if (!(soundFlags_ & kSoundLibraryLoaded) || !name || !type || number <= 0 || number > 0xFFFF)
        return 0;
    HINSTANCE module = AfxGetInstanceHandle();
    HRSRC resource = FindResource(module, MAKEINTRESOURCE(number), type);
    if (!resource)
        return 0;
    const void* bytes = LockResource(LoadResource(module, resource));
    return bytes ? samples_.LoadBytes(name, bytes, SizeofResource(module, resource)) : 0;
}

int ResourceManager::GetSampleCount() const { return samples_.Count(); }
