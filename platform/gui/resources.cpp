/*
 * Keeps resource blocks in one mutex-guarded map and decodes them into icons, cursors and bitmaps
 * on request. FindResource hands out the address of the stored byte vector as the handle, and
 * LockResource and SizeofResource cast it back. The lock covers the map access alone, not the use
 * of a returned pointer, so blocks must not be replaced or cleared while a caller still reads
 * them.
 */
#include "platform/gui/resources.h"

#include <QImage>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/base/paths.h"
#include "platform/gui/gdi_internal.h"

HCURSOR LoadStandardCursorHandle(UINT_PTR id);
HICON LoadStandardIconHandle(UINT_PTR id);

namespace {

std::mutex g_lock;
// The map is created on first use, so blocks can be registered from static initializers in other
// source files.
std::map<std::string, std::vector<unsigned char>>& Table()
{
    static std::map<std::string, std::vector<unsigned char>> table;
    return table;
}

// Gives integer and text forms of an id the same key: MAKEINTRESOURCE(14) and "#14" both yield
// "#14", while "wave" yields "WAVE". The integer test comes first because such a pointer holds a
// number and cannot be read as a string.
std::string KeyPart(const char* nameOrId)
{
    if (IS_INTRESOURCE(nameOrId))
        return "#" + std::to_string(reinterpret_cast<UINT_PTR>(nameOrId));
    std::string s(nameOrId);
    if (!s.empty() && s[0] == '#')
        return s;
    // The unsigned char cast keeps bytes above 0x7F within the range toupper accepts.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Bitmap 128 gets the key "#2/#128".
std::string Key(const char* type, const char* name) { return KeyPart(type) + "/" + KeyPart(name); }

struct Found {
    std::vector<unsigned char> bytes;
};

}  // namespace

namespace platform {

std::vector<unsigned char> BuildToolbarResource(int width, int height, const std::vector<UINT>& commands)
{
    std::vector<unsigned char> bytes;
    // Writes the low byte first and drops bits above 16, so 0x8003 is stored as 03 80.
    const auto word = [&bytes](UINT value) {
        bytes.push_back(static_cast<unsigned char>(value));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
    };
    // Four header words precede the commands, so three buttons make 7 words or 14 bytes.
    word(1);
    word(static_cast<UINT>(width));
    word(static_cast<UINT>(height));
    word(static_cast<UINT>(commands.size()));
    for (UINT command : commands)
        word(command);
    return bytes;
}

void RegisterResource(const char* type, UINT id, std::vector<unsigned char> bytes)
{
    RegisterResource(type, MAKEINTRESOURCE(id), std::move(bytes));
}

void RegisterResource(const char* type, const char* name, std::vector<unsigned char> bytes)
{
    if (!type || !name)
        return;
    std::lock_guard<std::mutex> guard(g_lock);
    Table()[Key(type, name)] = std::move(bytes);
}

// Map entries do not move when others are added, so the pointer holds until ClearResources.
// Registering the same key again changes the bytes behind it.
const std::vector<unsigned char>* FindResourceBytes(const char* type, const char* nameOrId)
{
    if (!type || !nameOrId)
        return nullptr;
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = Table().find(Key(type, nameOrId));
    return it != Table().end() ? &it->second : nullptr;
}

void ClearResources()
{
    std::lock_guard<std::mutex> guard(g_lock);
    Table().clear();
}

}  // namespace platform

HINSTANCE AfxGetInstanceHandle()
{
    // The address of a static gives a handle that is unique and not null; LoadIcon and LoadCursor
    // read a null instance as a request for a standard image.
    static char module;
    return reinterpret_cast<HINSTANCE>(&module);
}
HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }
HINSTANCE AfxFindResourceHandle(const char*, const char*) { return AfxGetInstanceHandle(); }

HRSRC FindResource(HMODULE, const char* name, const char* type)
{
    // A resource handle is the block itself; blocks live until replaced.
    return reinterpret_cast<HRSRC>(const_cast<std::vector<unsigned char>*>(platform::FindResourceBytes(type, name)));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) { return resource; }

void* LockResource(HGLOBAL data)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(data);
    // An empty block gives null, just like a missing one.
    return bytes && !bytes->empty() ? bytes->data() : nullptr;
}

DWORD SizeofResource(HMODULE, HRSRC resource)
{
    auto* bytes = reinterpret_cast<std::vector<unsigned char>*>(resource);
    return bytes ? DWORD(bytes->size()) : 0;
}

namespace {

bool ReadFile(const char* path, std::vector<unsigned char>& out)
{
    std::string native = platform::FindFileNoCase(platform::NativePath(path));
    std::ifstream in(native, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

HBITMAP BitmapFromBytes(const std::vector<unsigned char>& bytes)
{
    QImage image;
    // Qt detects the image format from the bytes themselves.
    if (!image.loadFromData(bytes.data(), qsizetype(bytes.size())))
        return nullptr;
    return platform::gdi::NewBitmap(image.convertToFormat(QImage::Format_RGB32));
}

}  // namespace

HICON LoadIcon(HINSTANCE instance, const char* name)
{
    if (!instance && IS_INTRESOURCE(name))
        return LoadStandardIconHandle(reinterpret_cast<UINT_PTR>(name));
    const auto* bytes = platform::FindResourceBytes(RT_GROUP_ICON, name);
    if (!bytes)
        bytes = platform::FindResourceBytes(RT_ICON, name);
    return bytes ? CreateIconFromImageBytes(bytes->data(), bytes->size()) : nullptr;
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name)
{
    if (!instance && IS_INTRESOURCE(name))
        return LoadStandardCursorHandle(reinterpret_cast<UINT_PTR>(name));
    const auto* bytes = platform::FindResourceBytes(RT_GROUP_CURSOR, name);
    if (!bytes)
        bytes = platform::FindResourceBytes(RT_CURSOR, name);
    // An integer id without a registered block falls back to the standard cursors even when an
    // instance is given; a text name does not.
    if (!bytes)
        return IS_INTRESOURCE(name) ? LoadStandardCursorHandle(reinterpret_cast<UINT_PTR>(name)) : nullptr;
    HICON icon = CreateIconFromImageBytes(bytes->data(), bytes->size());
    if (auto* i = platform::gdi::FindIcon(icon)) {
        i->cursor = true;
        i->hotspot = QPoint(0, 0);
    }
    return icon;
}

HBITMAP LoadBitmap(HINSTANCE, const char* name)
{
    const auto* bytes = platform::FindResourceBytes(RT_BITMAP, name);
    return bytes ? BitmapFromBytes(*bytes) : nullptr;
}

HANDLE LoadImage(HINSTANCE instance, const char* name, UINT type, int cx, int cy, UINT flags)
{
    std::vector<unsigned char> bytes;
    if (flags & LR_LOADFROMFILE) {
        if (!name || IS_INTRESOURCE(name) || !ReadFile(name, bytes))
            return nullptr;
    } else {
        const char* rt = type == IMAGE_BITMAP ? RT_BITMAP : type == IMAGE_ICON ? RT_GROUP_ICON : RT_GROUP_CURSOR;
        const auto* found = platform::FindResourceBytes(rt, name);
        if (!found && type == IMAGE_ICON)
            found = platform::FindResourceBytes(RT_ICON, name);
        // Only cursors have a further fallback: LoadCursor tries RT_CURSOR and then the standard
        // ones, and its result is returned without applying cx and cy.
        if (!found)
            return type == IMAGE_CURSOR ? LoadCursor(instance, name) : nullptr;
        bytes = *found;
    }
    if (type == IMAGE_BITMAP) {
        HBITMAP b = BitmapFromBytes(bytes);
        // Both sizes must be positive to scale; otherwise the image keeps its own size. Scaling
        // does not preserve the aspect ratio.
        if (b && cx > 0 && cy > 0) {
            auto* bm = platform::gdi::FindBitmap(b);
            bm->image = bm->image.scaled(cx, cy);
        }
        return b;
    }
    HICON icon = CreateIconFromImageBytes(bytes.data(), bytes.size());
    if (auto* i = platform::gdi::FindIcon(icon)) {
        // Colour and mask are scaled together so that they keep covering the same pixels.
        if (cx > 0 && cy > 0 && i->colour.size() != QSize(cx, cy)) {
            i->colour = i->colour.scaled(cx, cy);
            i->mask = i->mask.scaled(cx, cy);
        }
        if (type == IMAGE_CURSOR) {
            i->cursor = true;
            i->hotspot = QPoint(0, 0);
        }
    }
    return icon;
}
