// The engine's one store of named resources: files registered under a stem
// and a type text, kept under the first free of three hashes of that name,
// loaded on first use and unloaded when the last user lets go. It also holds
// the palettes, managed memory blocks, timer ids and cursors of the engine
// and the sound-effect library with its samples.
#pragma once
#include <list>
#include <map>
#include <memory>
#include <string>

#include "engine/foundation/critical_lock.h"
#include "engine/foundation/image_data.h"
#include "engine/foundation/mem_res.h"
#include "engine/foundation/name_hash.h"
#include "engine/foundation/quad_palette.h"
#include "engine/foundation/sample_cache.h"
#include "engine/foundation/text_renderer.h"
#include "platform/gui/gdi_types.h"

class ScriptLoader;

// Record flags.
constexpr DWORD kResLoadNow = 0x10;    // loaded at registration; cleared by unloading
constexpr DWORD kResInPackage = 0x4;   // the data lies at an offset of a larger file

// The three hashes of a resource's full name (stem + type text).
struct ResourceKey {
    DWORD k1, k2, k3;
};
ResourceKey MakeResourceKey(const char* fullName);

struct ResourceRecord {
    DWORD primaryKey = 0;  // the resource id
    DWORD secondKey = 0;
    DWORD thirdKey = 0;
    DWORD extensionHash = 0;  // HashRS of the lower-cased extension with its dot
    DWORD typeHash = 0;       // HashRS of the type text
    DWORD flags = 0;
    std::string path;
    DWORD offset = 0;
    DWORD length = 0;         // 0: to the end of the file
    void* data = nullptr;     // ImageData* for pictures, a byte buffer (new[]) otherwise
};

// HashRS of the type texts and of the ".pps" extension.
constexpr DWORD kTypeHashImage = HashRS(".imge");
constexpr DWORD kTypeHashScript = HashRS(".script");
constexpr DWORD kTypeHashSound = HashRS(".sound");
constexpr DWORD kTypeHashQuad = HashRS(".quad");
constexpr DWORD kTypeHashUnknown = HashRS(".unkown");
constexpr DWORD kExtensionHashPps = HashRS(".pps");

// The first engine timer id; the program's other window timers use ids far
// below it, so engine ids never meet them.
constexpr DWORD kFirstEngineTimerId = 19840323;

class ResourceManager {
public:
    static ResourceManager& Instance();

    int AddRef();
    // The last reference unloads every record and forgets every palette,
    // cursor, timer id and managed block.
    void Release();
    int GetRefCount() const { return refCount_; }

    void SetBaseDir(const char* dir);
    const char* GetBaseDir() const { return baseDir_.c_str(); }
    // Base directory + file with the file part lower-cased (names are found
    // on disk without regard to case; the base directory is kept as it is).
    void MakeBasePath(char* out, const char* file) const;

    // Registers file under stem (or the file's own stem) + type; path mode 1
    // takes the file beside the base directory. Ends the process when a
    // load-now fails or all three keys are taken.
    DWORD RegisterFile(const char* file, const char* stem, const char* type, BOOL loadNow, int pathMode);
    // A name registered before is replaced whole: its data is released first.
    DWORD RegisterResource(DWORD k1, DWORD k2, DWORD k3, const char* path, DWORD flags, DWORD typeHash,
                           DWORD extensionHash, DWORD offset, DWORD length);

    DWORD FindResId(const char* fullName) const;
    DWORD FindImageId(const char* stem) const;
    // Loaded on demand; a failed load of a picture, script or palette ends
    // the process. Null when not registered.
    ResourceRecord* GetRecord(DWORD id);
    ResourceRecord* GetRecordByName(const char* fullName);
    void* GetResData(DWORD id);
    void* GetResDataByName(const char* fullName);
    ImageData* GetImageByName(const char* stem);
    void UnloadResource(DWORD id);
    void RemoveResource(DWORD id);
    int GetResourceCount() const { return static_cast<int>(records_.size()); }

    // The engine's default text renderer, ready from the registry's start.
    TextRenderer& GetTextRenderer() { return textRenderer_; }

    void SetScriptEngine(ScriptLoader* engine) { scriptEngine_ = engine; }
    ScriptLoader* GetScriptEngine() const { return scriptEngine_; }

    // Logs "资源载入错误:%s未找到", tells the user, releases one reference
    // and ends the process with exit status 1.
    [[noreturn]] void FatalMissing(const char* text);

    // Reads a record's bytes (new[], a zero after them); length 0 becomes
    // the file's size from offset. Null, with the log line, when unreadable.
    static char* ReadResourceBytes(const char* path, DWORD flags, DWORD offset, DWORD* length);
    static void DefaultUnload(ResourceRecord& record);

    // Pictures.
    int LoadPicture(ResourceRecord& record);
    // Decodes ".pps" bytes and resolves a global palette; the bytes are the
    // caller's. path only names the file in log lines.
    int DecodePpsPicture(const BYTE* bytes, std::size_t size, ImageData& image, const char* path);

    // Palettes.
    QuadPalette* LoadPaletteFile(const char* file, int pathMode);
    bool LoadPaletteResource(ResourceRecord& record);
    QuadPalette* FindPalette(const char* name);
    int GetPaletteCount() const { return static_cast<int>(palettes_.size()); }

    // Managed memory.
    void* NewMemRes(int size, MemResFreeCallback freeCallback);
    int FreeMemRes(void* memory);
    int GetMemResTotal() const;
    void FreeAllMemRes();

    // Engine timer ids.
    DWORD NewTimerId();
    void ClearTimerIds();
    int GetTimerIdCount() const { return timerCount_; }
    int GetTimerIdCapacity() const { return timerCapacity_; }

    // Cursors.
    HCURSOR LoadCursorFile(const char* file, const char* name, int pathMode);
    HCURSOR FindCursor(const char* name);

    // Sound effects: the library, loaded once (null when there is no audio
    // device) and freed by the last release, and its samples by name.
    SampleCache* LoadBass();
    void FreeBass();
    SampleHandle FindSample(const char* name) const;
    SampleHandle LoadSample(const char* path);
    SampleHandle LoadSampleFromResource(int number, const char* name, const char* type);
    int GetSampleCount() const;

    ~ResourceManager();

private:
    ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    bool LoadRecord(ResourceRecord& record);
    ResourceRecord* FindByKeys(const ResourceKey& key);
    ResourceRecord* LoadOnDemand(ResourceRecord* record);
    void UnloadEverything();
    void ForgetCursors();
    SampleHandle LoadRegisteredSample(const char* stem, const char* path);

    std::map<DWORD, ResourceRecord> records_;
    std::map<DWORD, DWORD> extensionTypes_;
    std::list<MemRes> memRes_;
    std::map<std::string, std::unique_ptr<QuadPalette>> palettes_;
    std::map<std::string, HCURSOR> cursors_;
    DWORD* timerIds_ = nullptr;
    int timerCapacity_ = 0;
    int timerCount_ = 0;
    DWORD lastTimerId_ = 0;  // 0: none handed out since the last clear
    TextRenderer textRenderer_;
    std::string baseDir_;
    ScriptLoader* scriptEngine_ = nullptr;
    int refCount_ = 0;
    CriticalLock nameLock_;
    void (*unload_)(ResourceRecord&) = &ResourceManager::DefaultUnload;
    SampleCache samples_;
    DWORD soundFlags_ = 0;
};
