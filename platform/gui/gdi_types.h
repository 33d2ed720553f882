// The GDI and USER types, handles and constants the program draws with.
// Handles are opaque keys into the platform's object tables; a deleted or
// unknown handle is recognised and ignored.
#pragma once
#include "platform/base/win_types.h"

// Any GDI handle converts to HGDIOBJ, as on Windows.
using HGDIOBJ = void*;
// Each kind of handle points to its own incomplete struct, so passing an HFONT where an HBITMAP is
// expected does not compile. Any of them still converts implicitly to HGDIOBJ, since that is
// void*, but the way back needs an explicit cast.
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HPEN__;
using HPEN = HPEN__*;
struct HRGN__;
using HRGN = HRGN__*;
// Cursors share the icon type, so the compiler cannot tell them apart. Only data such as
// ICONINFO::fIcon does.
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HDC__;
using HDC = HDC__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HMENU__;
using HMENU = HMENU__*;
struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

struct LOGFONT {
    // A positive height asks for a cell height, a negative one for a character height without
    // internal leading, and zero for a default size.
    LONG lfHeight;
    LONG lfWidth;
    // In tenths of a degree, so 900 is text running straight up.
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // Holds at most 31 characters plus the terminating zero.
    char lfFaceName[32];
};
using LOGFONTA = LOGFONT;

struct TEXTMETRIC {
    // Equals ascent plus descent. Internal leading is already inside it, while external leading is
    // extra space that the caller adds between lines.
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
};

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    // Pointer-sized because a BS_PATTERN brush stores its bitmap handle here. A solid brush
    // ignores it.
    UINT_PTR lbHatch;
};

struct LOGPEN {
    UINT lopnStyle;
    // Only x carries the pen width. The y member is unused.
    POINT lopnWidth;
    COLORREF lopnColor;
};

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    // Rows are padded, so step through them with this value and not with width times pixel size. A
    // 24-bit DIB row of 10 pixels uses 30 bytes but takes 32, since DIB rows end on a 4-byte
    // boundary.
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct BITMAPINFOHEADER {
    // Must be set to the size of this struct, 40 bytes, before use, because readers tell header
    // versions apart by it.
    DWORD biSize;
    LONG biWidth;
    // The sign gives the row order: positive means the bottom row comes first in memory, negative
    // means the top row does.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    // Zero means the full table for the bit depth, which is 256 entries at 8 bits.
    DWORD biClrUsed;
    DWORD biClrImportant;
};

// Blue comes first, the reverse of COLORREF, which keeps red in its lowest byte. Pure red is 00 00
// FF 00 here but FF 00 00 00 as a COLORREF in memory, so copying one over the other swaps red and
// blue.
struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a table of variable length; the caller allocates the rest. An 8-bit image needs
    // 44 + 255 * 4 = 1064 bytes.
    RGBQUAD bmiColors[1];
};

struct ICONINFO {
    // TRUE describes an icon, FALSE a cursor. The hotspot matters only for a cursor.
    BOOL fIcon;
    DWORD xHotspot;
    DWORD yHotspot;
    HBITMAP hbmMask;
    HBITMAP hbmColor;
};

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// Object types for GetObjectType.
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
// A memory DC reports its own type, so a test for either kind of DC has to accept both OBJ_DC and
// OBJ_MEMDC.
constexpr DWORD OBJ_MEMDC = 10;

// Brush and pen styles.
constexpr UINT BS_SOLID = 0;
constexpr UINT BS_NULL = 1;
constexpr UINT BS_HOLLOW = BS_NULL;
constexpr UINT BS_PATTERN = 3;
constexpr UINT PS_SOLID = 0;
constexpr UINT PS_DASH = 1;
constexpr UINT PS_DOT = 2;
constexpr UINT PS_NULL = 5;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Raster operations.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
// The pattern where the source is set, the destination elsewhere (masked paints).
constexpr DWORD DSPDxax = 0x00E20746;
// Binary raster ops of SetROP2.
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

// StretchBlt modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// DrawText flags.
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// Vertical centring, like DT_BOTTOM, takes effect only together with DT_SINGLELINE.
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_TABSTOP = 0x0080;
constexpr UINT DT_NOCLIP = 0x0100;
constexpr UINT DT_EXTERNALLEADING = 0x0200;
// Measures instead of drawing: the caller's rectangle is resized to fit the text.
constexpr UINT DT_CALCRECT = 0x0400;
// Without this flag an ampersand is taken as a mnemonic prefix and underlines the next character
// instead of being shown.
constexpr UINT DT_NOPREFIX = 0x0800;
constexpr UINT DT_INTERNAL = 0x1000;
constexpr UINT DT_EDITCONTROL = 0x2000;
constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
constexpr UINT DT_END_ELLIPSIS = 0x8000;
constexpr UINT DT_MODIFYSTRING = 0x10000;
constexpr UINT DT_RTLREADING = 0x20000;
constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// ExtTextOut options.
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;

// Text alignment.
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_RIGHT = 2;
// The value contains the TA_RIGHT bit, so mask with 6 and compare instead of testing single bits.
// TA_BASELINE contains TA_BOTTOM in the same way.
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;

// DrawEdge.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT BDR_OUTER = 0x0003;
constexpr UINT BDR_INNER = 0x000C;
// Each EDGE_ value joins one outer and one inner border; here 0x0001 | 0x0004 gives 0x0005.
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_TOPLEFT = BF_TOP | BF_LEFT;
constexpr UINT BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
// Shrinks the caller's rectangle to the area inside the drawn edge.
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;

// DrawFrameControl (push buttons).
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_PUSHED = 0x0200;

// DrawState.
constexpr UINT DST_TEXT = 0x0001;
// The DST_ values are numbers, not flags: 3 also has the DST_TEXT bit set, so compare for
// equality.
constexpr UINT DST_ICON = 0x0003;
constexpr UINT DST_BITMAP = 0x0004;
constexpr UINT DSS_NORMAL = 0x0000;
constexpr UINT DSS_DISABLED = 0x0020;
constexpr UINT DSS_MONO = 0x0080;

// DrawIconEx.
constexpr UINT DI_MASK = 0x0001;
constexpr UINT DI_IMAGE = 0x0002;
// Both bits together, DI_MASK | DI_IMAGE. CImageList::Draw passes DI_IMAGE alone because its
// temporary icon has no mask.
constexpr UINT DI_NORMAL = 0x0003;

// GetDeviceCaps.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
// Dots per logical inch, used to turn points into pixels: 9 points at 96 dpi is 9 * 96 / 72 = 12
// pixels.
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_STRETCHBLT = 0x0800;

// Bitmaps.
constexpr DWORD BI_RGB = 0;
constexpr UINT DIB_RGB_COLORS = 0;

// Font weights and charsets.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
// This is 1, not 0, so a LOGFONT that was merely zeroed asks for ANSI_CHARSET.
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE GB2312_CHARSET = 134;

// Region combination.
// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;
// An empty result is still a success and is nonzero; only RGN_ERROR, zero, reports failure.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = 0;

// System colours (GetSysColor).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
// One past the highest index, 30, so it can size an array indexed by colour. Index 25 has no name
// here.
constexpr int COLOR_COUNT = 31;

// System metrics (GetSystemMetrics).
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_CMETRICS = 100;

// SystemParametersInfo.
constexpr UINT SPI_GETWORKAREA = 0x0030;

// Standard cursors and icons (resource ids below 65536 passed as names).
constexpr UINT_PTR IDC_ARROW_ID = 32512;
constexpr UINT_PTR IDC_IBEAM_ID = 32513;
constexpr UINT_PTR IDC_WAIT_ID = 32514;
constexpr UINT_PTR IDC_CROSS_ID = 32515;
constexpr UINT_PTR IDC_SIZEALL_ID = 32646;
constexpr UINT_PTR IDC_NO_ID = 32648;
constexpr UINT_PTR IDC_HAND_ID = 32649;
constexpr UINT_PTR IDC_APPSTARTING_ID = 32650;
// Packs a number into a pointer that must never be dereferenced. Code taking such a name has to
// test it with IS_INTRESOURCE before reading it as a string.
inline const char* MAKEINTRESOURCE(UINT_PTR id) { return reinterpret_cast<const char*>(id); }
// True when nothing is set above the low 16 bits: 32512 >> 16 is 0. A null name passes as well, as
// id 0.
inline bool IS_INTRESOURCE(const char* name) { return (reinterpret_cast<UINT_PTR>(name) >> 16) == 0; }
#define IDC_ARROW MAKEINTRESOURCE(IDC_ARROW_ID)
#define IDC_IBEAM MAKEINTRESOURCE(IDC_IBEAM_ID)
#define IDC_WAIT MAKEINTRESOURCE(IDC_WAIT_ID)
#define IDC_CROSS MAKEINTRESOURCE(IDC_CROSS_ID)
#define IDC_SIZEALL MAKEINTRESOURCE(IDC_SIZEALL_ID)
#define IDC_NO MAKEINTRESOURCE(IDC_NO_ID)
#define IDC_HAND MAKEINTRESOURCE(IDC_HAND_ID)
#define IDC_APPSTARTING MAKEINTRESOURCE(IDC_APPSTARTING_ID)
// Icon ids reuse the cursor numbers: 32512 is also IDC_ARROW_ID, so the number alone does not say
// which kind is meant.
constexpr UINT_PTR IDI_APPLICATION_ID = 32512;
constexpr UINT_PTR IDI_HAND_ID = 32513;
constexpr UINT_PTR IDI_QUESTION_ID = 32514;
constexpr UINT_PTR IDI_EXCLAMATION_ID = 32515;
constexpr UINT_PTR IDI_ASTERISK_ID = 32516;

// LoadImage.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_CREATEDIBSECTION = 0x2000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;

// Needs a valid pointer, and stores the edges as given without putting them in order.
inline void SetRect(RECT* r, int left, int top, int right, int bottom)
{
    r->left = left;
    r->top = top;
    r->right = right;
    r->bottom = bottom;
}
