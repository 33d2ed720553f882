/*
 * Ties each package file name to the code that paints it, in a single table that the public
 * functions read. NamedPackages and ScannedPackages filter that table by a flag, while
 * PaintAllPictures walks it from top to bottom and calls each painter with its file name. Names
 * and pictures therefore come from the same rows and cannot drift apart. The order of the rows is
 * part of the result. The table and both name lists are built on first use and then kept, whereas
 * the pictures are painted anew on each call.
 */
#include "tools/artgen/catalogue.h"

#include <functional>

#include "tools/artgen/cards.h"
#include "tools/artgen/palette.h"
#include "tools/artgen/pictures.h"

namespace artgen {

namespace {

using Painter = std::function<Picture(const QString& file)>;

// One row of the table. The painter receives the file name as an argument instead of storing it,
// so the name is written once per row.
struct Entry {
    // Not owned: it points at a string literal, which lives as long as the program.
    const char16_t* file;
    bool named;   // loaded by name; otherwise found by the folder scan
    // Either a plain function that takes just the file name, or a closure that already holds the
    // size, text and colours.
    Painter paint;
};

// Makes a painter with its settings filled in; nothing is painted until the entry is called. The
// settings are captured by value because the arguments are gone by then. `shows` is read as
// Latin-1, so the description has to keep to that character set, unlike the UTF-16 texts of Label
// and Stamp.
Painter Digits(int w, int h, QColor fill, const char* shows)
{
    return [=](const QString& f) { return PaintDigitStrip(f, w, h, fill, QString::fromLatin1(shows)); };
}

// The closure copies the pointer and not the characters, so `text` must be a literal or something
// else that outlives the table. The style is copied whole.
Painter Label(int w, int h, const char16_t* text, double size, Caption style)
{
    return [=](const QString& f) { return PaintLabel(f, w, h, QString::fromUtf16(text), size, style); };
}

// Keeps the bare pointer as Label does, with the same demand on its lifetime. The stamp's size and
// colours are left to PaintRoundStamp.
Painter Stamp(const char16_t* text)
{
    return [=](const QString& f) { return PaintRoundStamp(f, QString::fromUtf16(text)); };
}

// The table is a local static, so it is built at the first call and every later call returns the
// same object. References to it and to its rows stay valid until the program ends.
const std::vector<Entry>& Entries()
{
    // These two styles are locals, yet the lasting table may use them, because Label copies them
    // into its closures.
    const Caption cream{ink::kCream, ink::kWoodDark, 1.2, 0.6};
    const Caption gold{ink::kGold, ink::kWoodDark, 1.0, 0.5};
    // Row order matters: the rows flagged true stand in loading order, and the rows flagged false
    // follow them. A named row added below the scanned ones would still be listed by
    // NamedPackages, but PaintAllPictures would no longer give the named packages first. Swapping
    // two named rows changes the loading order that callers see.
    static const std::vector<Entry> entries = {
        {u"大字牌桌面.pps", true, PaintFelt},
        {u"大字牌开始.pps", true, [](const QString& f) { return PaintPlateButton(f, 120, 48, QStringLiteral("开始"), ink::kLacquer); }},
        {u"大字牌正面大牌3.pps", true, PaintCardFaces},
        {u"大字牌背面3.pps", true, PaintCardBack},
        {u"青枫数字1.pps", true, Digits(22, 32, ink::kCream, "turn clock digits, 10 seconds and more")},
        {u"青枫数字2.pps", true, Digits(22, 32, ink::kAmber, "turn clock digits, 5 to 9 seconds")},
        {u"青枫数字3.pps", true, Digits(22, 32, ink::kCinnabar.lighter(115), "turn clock digits, under 5 seconds")},
        {u"青枫数字4.pps", true, Digits(16, 21, ink::kGold, "score digits, plain (gold)")},
        {u"青枫数字5.pps", true, Digits(16, 21, ink::kCinnabar.lighter(120), "score digits, highlighted (red)")},
        {u"青枫数字6.pps", true, Digits(16, 21, ink::kCream, "score digits, light (cream)")},
        {u"青枫数字7.pps", true, Digits(16, 21, ink::kJade, "score digits, losses (jade)")},
        {u"两.pps", true, Label(21, 16, u"两", 15, gold)},
        {u"分.pps", true, Label(21, 16, u"分", 15, gold)},
        {u"托管中.pps", true, PaintAutoPlayBanner},
        {u"提示框.pps", true, PaintTipBox},
        {u"大字牌选择框.pps", true, PaintChiPanel},
        {u"等待操作.pps", true, [](const QString& f) { return PaintNotice(f, 260, 48, QStringLiteral("等待其他玩家操作")); }},
        {u"准备.pps", true, PaintReadyMark},
        {u"请求看牌.pps", true, [](const QString& f) { return PaintPlateButton(f, 112, 40, QStringLiteral("请求看牌"), ink::kWood); }},
        {u"碰.pps", true, Stamp(u"碰")},
        {u"吃.pps", true, Stamp(u"吃")},
        {u"扫.pps", true, Stamp(u"扫")},
        {u"扫穿.pps", true, Stamp(u"扫穿")},
        {u"开舵.pps", true, Stamp(u"开舵")},
        {u"重舵.pps", true, Stamp(u"重舵")},
        {u"胡.pps", true, [](const QString& f) { return PaintBurst(f, QStringLiteral("胡"), ink::kGold); }},
        {u"自摸效果.pps", true, [](const QString& f) { return PaintBurst(f, QStringLiteral("自摸"), ink::kGold); }},
        {u"放炮效果.pps", true, [](const QString& f) { return PaintBurst(f, QStringLiteral("放炮"), ink::kAmber); }},
        {u"基础分.pps", true, Label(57, 16, u"基础分", 15, cream)},
        {u"基础银.pps", true, Label(57, 16, u"基础银", 15, cream)},
        {u"结算框.pps", true, PaintSettlementBox},
        {u"结果框确定.pps", true, [](const QString& f) { return PaintPlateButton(f, 96, 36, QStringLiteral("确定"), ink::kLacquer); }},
        {u"自摸印章.pps", true, [](const QString& f) { return PaintSeal(f, 80, 80, QStringLiteral("自摸"), 30); }},
        {u"胡自摸.pps", true, [](const QString& f) { return PaintSeal(f, 120, 60, QStringLiteral("自摸胡"), 30); }},
        {u"胡胡.pps", true, [](const QString& f) { return PaintSeal(f, 120, 60, QStringLiteral("胡牌"), 32); }},
        {u"减号2.pps", true, [](const QString& f) { return PaintSign(f, QStringLiteral("-"), ink::kJade); }},
        {u"加号2.pps", true, [](const QString& f) { return PaintSign(f, QStringLiteral("+"), ink::kCinnabar.lighter(120)); }},
        {u"等号.pps", true, [](const QString& f) { return PaintSign(f, QStringLiteral("="), ink::kGold); }},
        {u"荒庄.pps", true, PaintDrawnHand},
        {u"胡点.pps", true, Label(36, 21, u"胡息", 16, gold)},
        {u"庄.pps", true, PaintBankerMark},
        {u"mossglade.pps", true, PaintGrandFirework},
        {u"她比烟花更多情.pps", true, PaintFirework},
        {u"等待胡家翻信.pps", true, [](const QString& f) { return PaintNotice(f, 240, 40, QStringLiteral("等待胡家翻信")); }},
        {u"大字牌技能栏左.pps", true, [](const QString& f) { return PaintSkillBar(f, BarPiece::Left); }},
        {u"大字牌技能栏右.pps", true, [](const QString& f) { return PaintSkillBar(f, BarPiece::Right); }},
        {u"大字牌技能栏中.pps", true, [](const QString& f) { return PaintSkillBar(f, BarPiece::Middle); }},
        {u"大字牌过碰吃胡.pps", true, PaintActionStrip},
        // Found by the folder scan and looked up by name.
        {u"茶杯.pps", false, PaintTeaCup},
        {u"断线.pps", false, PaintOffline},
        {u"光晕.pps", false, PaintHalo},
        {u"剩余.pps", false, Label(60, 30, u"剩余", 22, cream)},
        {u"张牌.pps", false, Label(60, 30, u"张牌", 22, cream)},
        {u"结算框胡数字.pps", false, Digits(20, 26, ink::kCream, "wall counter digits")},
        {u"大字牌印章.pps", false, PaintTableSeal},
        {u"自摸+1.pps", false, [](const QString& f) { return PaintBonusTag(f, QStringLiteral("自摸")); }},
        {u"海底+1.pps", false, [](const QString& f) { return PaintBonusTag(f, QStringLiteral("海底")); }},
        {u"截图.pps", false, [](const QString& f) { return PaintStateButton(f, 60, 26, QStringLiteral("截图"), ink::kWood); }},
        {u"托管.pps", false, [](const QString& f) { return PaintStateButton(f, 60, 26, QStringLiteral("托管"), ink::kWood); }},
        {u"排序.pps", false, [](const QString& f) { return PaintStateButton(f, 60, 26, QStringLiteral("排序"), ink::kWood); }},
        {u"补助金.pps", false, [](const QString& f) { return PaintStateButton(f, 112, 40, QStringLiteral("补助金"), ink::kLacquer); }},
    };
    return entries;
}

// Keeps the relative order of the rows, so each list is the table with the other group left out.
// Each row lands in exactly one of the two lists.
QStringList Files(bool named)
{
    QStringList out;
    for (const Entry& e : Entries())
        if (e.named == named)
            out << QString::fromUtf16(e.file);
    return out;
}

}  // namespace

// Filtered once and then returned by reference, so callers may hold on to the list. It follows the
// loading order of the table.
const QStringList& NamedPackages()
{
    static const QStringList files = Files(true);
    return files;
}

// The complement of NamedPackages, kept in the same way and in table order.
const QStringList& ScannedPackages()
{
    static const QStringList files = Files(false);
    return files;
}

// The result runs parallel to the table: the pictures of NamedPackages come first, then those of
// ScannedPackages. Index 0 is thus the first named file and index 48 the first scanned one.
// Nothing is cached, so a second call repeats all the painting; a caller that needs the pictures
// twice should keep the vector.
std::vector<Picture> PaintAllPictures()
{
    std::vector<Picture> out;
    for (const Entry& e : Entries())
        out.push_back(e.paint(QString::fromUtf16(e.file)));
    return out;
}

}  // namespace artgen
