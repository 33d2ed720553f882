// The state behind an HDC. Internal to the layer.
#pragma once
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <memory>
#include <vector>

#include "platform/gui/dc.h"
#include "platform/gui/gdi_internal.h"

struct CDC::Impl {
    struct State {
        HFONT font = nullptr;
        HBRUSH brush = nullptr;
        HPEN pen = nullptr;
        COLORREF text = 0;
        COLORREF bk = RGB(255, 255, 255);
        int bkMode = OPAQUE;
        int rop2 = R2_COPYPEN;
        int stretchMode = BLACKONWHITE;
        UINT align = TA_LEFT | TA_TOP;
        QPoint origin;
        bool hasClip = false;
        QRegion clip;  // device coordinates
        QPoint position;
    };

    bool memory = false;
    HWND window = nullptr;
    HBITMAP bitmap = nullptr;         // selected into a memory DC
    HBITMAP defaultBitmap = nullptr;  // the 1x1 bitmap a memory DC starts with
    bool hasBaseClip = false;
    QRegion baseClip;  // a paint DC's update region
    State s;
    std::vector<State> saved;
    std::unique_ptr<CDC> wrapper;  // what FromHandle returns

    Impl();
    ~Impl();

    // The target image, made current (bottom-up sections pulled); null when
    // the DC has nothing to draw on.
    QImage* Begin();
    // Drawing on the target ended; area in device coordinates.
    void End(const QRect& area);
    QRegion EffectiveClip(const QImage& target) const;
    QFont CurrentFont() const;
    void Setup(QPainter& p, const QImage& target) const;

    static Impl* FromHandle(HDC dc);
    HDC Handle() { return reinterpret_cast<HDC>(this); }
};
