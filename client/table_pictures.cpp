/*
 * Supplies the package names by picture number; the scene loads them from index 0 and keeps each
 * handle at the same index.
 */
#include "client/table_pictures.h"

// Order must match ScenePicture: index 0 is kPicTable, index 15 kPicChiPanel. The bound rejects
// surplus names, but a missing one would leave a null pointer at the end.
const char* const kScenePackages[kScenePictureCount] = {
    "大字牌桌面.pps",   "大字牌开始.pps",     "大字牌正面大牌3.pps", "大字牌背面3.pps",   "青枫数字1.pps",
    "青枫数字2.pps",    "青枫数字3.pps",      "青枫数字4.pps",       "青枫数字5.pps",     "青枫数字6.pps",
    "青枫数字7.pps",    "两.pps",             "分.pps",              "托管中.pps",        "提示框.pps",
    "大字牌选择框.pps", "等待操作.pps",       "准备.pps",            "请求看牌.pps",      "碰.pps",
    "吃.pps",           "扫.pps",             "扫穿.pps",            "开舵.pps",          "重舵.pps",
    "胡.pps",           "自摸效果.pps",       "放炮效果.pps",        "基础分.pps",        "基础银.pps",
    "结算框.pps",       "结果框确定.pps",     "自摸印章.pps",        "胡自摸.pps",        "胡胡.pps",
    "减号2.pps",        "加号2.pps",          "等号.pps",            "荒庄.pps",          "胡点.pps",
    "庄.pps",           "mossglade.pps",      "她比烟花更多情.pps",  "等待胡家翻信.pps",  "大字牌技能栏左.pps",
    "大字牌技能栏右.pps", "大字牌技能栏中.pps", "大字牌过碰吃胡.pps",
};
