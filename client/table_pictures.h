// The table's picture packages, in the order the scene loads them from the
// skin folder, and the pictures it looks up by name inside them.
#pragma once

enum ScenePicture : int {
    kPicTable,
    kPicStartButton,
    kPicCardFaces,
    kPicCardBack,
    kPicDigits1,
    kPicDigits2,
    kPicDigits3,
    kPicDigits4,
    kPicDigits5,
    kPicDigits6,
    kPicDigits7,
    kPicSilverUnit,
    kPicScoreUnit,
    kPicAutoPlayBanner,
    kPicTipBox,
    kPicChiPanel,
    kPicWaitTip,
    kPicReadyMark,
    kPicAskCardsButton,
    kPicStampPeng,
    kPicStampChi,
    kPicStampSao,
    kPicStampSaoChuan,
    kPicStampKaiDuo,
    kPicStampChongDuo,
    kPicStampHu,
    kPicZiMoEffect,
    kPicFangPaoEffect,
    kPicBaseScoreLabel,
    kPicBaseSilverLabel,
    kPicSettlementBox,
    kPicSettlementOk,
    kPicZiMoSeal,
    kPicHuZiMoSeal,
    kPicHuSeal,
    kPicMinusSign,
    kPicPlusSign,
    kPicEqualsSign,
    kPicDrawnHand,
    kPicHuPointsMark,
    kPicBankerMark,
    kPicFireworks,
    kPicSeatFirework,
    kPicWaitFanXin,
    kPicBarLeft,
    kPicBarRight,
    kPicBarMiddle,
    kPicActionStrip,
    kScenePictureCount
};

// The package file of each picture, in load order.
extern const char* const kScenePackages[kScenePictureCount];

// Pictures found by name in the packages of the skin folder.
namespace named_picture {
constexpr const char kTeaCup[] = "茶杯";
constexpr const char kOffline[] = "断线";
constexpr const char kHalo[] = "光晕";
constexpr const char kWallLeft[] = "剩余";
constexpr const char kWallCards[] = "张牌";
constexpr const char kWallDigits[] = "结算框胡数字";
constexpr const char kSeal[] = "大字牌印章";
constexpr const char kScreenshotButton[] = "截图";
constexpr const char kAutoPlayButton[] = "托管";
constexpr const char kSortButton[] = "排序";
constexpr const char kReliefButton[] = "补助金";
constexpr const char kZiMoBonus[] = "自摸+1";
constexpr const char kLastCardBonus[] = "海底+1";
}  // namespace named_picture

// The skin folder under the program's folder.
constexpr const char kSkinFolder[] = "skins\\Common";

// The cursors, file and name, in load order.
struct SceneCursor {
    const char* file;
    const char* name;
};
constexpr SceneCursor kSceneCursors[] = {
    {"标准.ani", "标准"}, {"抓牌.ani", "移牌"}, {"出牌.ani", "出牌"},
    {"翻信.ani", "翻信"}, {"看牌.ani", "看废牌"}, {"点击.ani", "点击"},
};
