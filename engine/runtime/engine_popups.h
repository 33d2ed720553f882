// The engine's message popup: a box of marked-up text, with an OK button or
// OK and Cancel buttons, that fades in over the table. Without buttons it
// fades out by itself (flags 0) or closes on a click (any other flags); a
// button delivers its click message and closes the box.
#pragma once
#include <cstdint>

class ZuzoZizoSystem;

// Popup flags.
enum : uint32_t {
    kPopupButtons = 0x1,
    kPopupTwoButtons = 0x8,  // with 0x1: OK and Cancel; alone it only makes the box taller
};

// What the box is laid out from; built for one popup and gone after its layout.
struct PopupRecord {
    uint32_t flags = 0;
    char text[1024] = {};
    uint32_t firstCode = 0;
    uint32_t secondCode = 0;
    int32_t target = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t entityId = 0;
    uint32_t duration = 0;
};

// Builds the box (x or y -1000: the middle of the view), lays it out with
// the core's ShowMessageBox and starts its fades.
void ShowEnginePopup(ZuzoZizoSystem& core, const char* text, uint32_t flags, uint32_t duration, int32_t x,
                     int32_t y, int32_t width, int32_t height, uint32_t firstCode, uint32_t secondCode,
                     int32_t target);
// The core's default layout of the box: size, colours, text, border, the
// drag slot and the buttons.
void LayOutPopupBox(ZuzoZizoSystem& core, PopupRecord* record);
// The alpha step of the fade-out, by the popup's duration in ms.
double PopupFadeOutStep(uint32_t duration);
