// The program's icons, drawn as 16 x 16 character grids (one character a
// colour, '.' transparent) and written as 32 x 32 PNG images.
#include <QBuffer>
#include <QImage>

#include "client/client_resources.h"

namespace {

struct IconTable {
    UINT id;
    const char* rows[16];
};

// The main window's icon: a big-character card showing 大; the default
// face of a player without a portrait; the chat's face button.
const IconTable kIcons[] = {
    {kMainFrameResource,
     {"..############..", ".#wwwwwwwwwwww#k", ".#wwwwwrwwwwww#k", ".#wwwwwrwwwwww#k",
      ".#wwwwwrwwwwww#k", ".#wrrrrrrrrrrw#k", ".#wwwwwrwwwwww#k", ".#wwwwwrrwwwww#k",
      ".#wwwwrwwrwwww#k", ".#wwwrwwwwrwww#k", ".#wwrwwwwwwrww#k", ".#wrwwwwwwwwrw#k",
      ".#wwwwwwwwwwww#k", ".#wwwwwwwwwwww#k", "..############kk", "...kkkkkkkkkkkk."}},
    {kDefaultFaceIcon,
     {"bbbbbbbbbbbbbbbb", "bbbbbbbbbbbbbbbb", "bbbbbbggggbbbbbb", "bbbbbggggggbbbbb",
      "bbbbggggggggbbbb", "bbbbggggggggbbbb", "bbbbggggggggbbbb", "bbbbbggggggbbbbb",
      "bbbbbbggggbbbbbb", "bbbbbbbggbbbbbbb", "bbbbggggggggbbbb", "bbbggggggggggbbb",
      "bbggggggggggggbb", "bbggggggggggggbb", "bbggggggggggggbb", "bbbbbbbbbbbbbbbb"}},
    {kFaceButtonIcon,
     {".....kkkkkk.....", "...kkyyyyyykk...", "..kyyyyyyyyyyk..", ".kyyyyyyyyyyyyk.",
      ".kyyykyyyykyyyk.", "kyyyykyyyykyyyyk", "kyyyykyyyykyyyyk", "kyyyyyyyyyyyyyyk",
      "kyyyyyyyyyyyyyyk", "kyykyyyyyyyykyyk", "kyyykyyyyyykyyyk", ".kyyykkkkkkyyyk.",
      ".kyyyyyyyyyyyyk.", "..kyyyyyyyyyyk..", "...kkyyyyyykk...", ".....kkkkkk....."}},
};

QRgb Colour(char c)
{
    switch (c) {
    case '#': return qRgba(150, 20, 20, 255);   // card edge
    case 'w': return qRgba(250, 242, 220, 255);  // card face
    case 'r': return qRgba(200, 30, 30, 255);    // character
    case 'k': return qRgba(40, 30, 20, 255);     // shadow, outline
    case 'y': return qRgba(250, 210, 40, 255);
    case 'g': return qRgba(150, 160, 175, 255);
    case 'b': return qRgba(70, 95, 130, 255);
    default: return qRgba(0, 0, 0, 0);
    }
}

}  // namespace

std::vector<unsigned char> ClientIcon(UINT id)
{
    for (const IconTable& icon : kIcons) {
        if (icon.id != id)
            continue;
        QImage image(32, 32, QImage::Format_ARGB32);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                image.setPixel(x, y, Colour(icon.rows[y / 2][x / 2]));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    }
    return {};
}
