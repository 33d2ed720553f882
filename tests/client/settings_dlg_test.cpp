// The settings dialog: it shows the three words that have check boxes,
// gives them back as the boxes stand when confirmed, changes nothing when
// cancelled, and passes Music and MusicCount through.
#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

#include "client/client_resources.h"
#include "client/settings_dlg.h"
#include "platform/gui/controls.h"

namespace {

// Runs the player's part once the dialog stands, then ends it by a button.
class ScriptedSettings : public CSettingsDlg {
public:
    // Runs the base class first, because the boxes hold the dialog's words only once it has filled
    // them. The states are then recorded before play may change them, so shown tells what the
    // dialog displayed and not what the clicks made of it.
    BOOL OnInitDialog() override
    {
        const BOOL result = CSettingsDlg::OnInitDialog();
        // The order here is sound, reject, language, and the expected vector in the test lists the
        // words in that same order.
        for (int id : {kSettingsSoundEffect, kSettingsRejectWatch, kSettingsLanguage})
            shown.push_back(static_cast<int>(SendDlgItemMessage(id, BM_GETCHECK)));
        // An empty std::function throws when called, so a script without clicks may leave play
        // unset.
        if (play)
            play(*this);
        // Posted, not sent: it waits in the queue until this method has returned.
        PostMessage(kEnd);
        return result;
    }
    // Shown by now: the picture is taken before the dialog ends.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kEnd)
            return CSettingsDlg::WindowProc(message, wParam, lParam);
        // An empty name means no picture. The window is painted first so that the grab shows the
        // boxes after the clicks.
        if (!screenshot.empty()) {
            UpdateWindow();
            GetWidget()->grab().save(screenshot.c_str());
        }
        // A WM_COMMAND with only the id in wParam has 0 in its high word, which is BN_CLICKED, so
        // the dialog ends the way a pressed button would end it.
        PostMessage(WM_COMMAND, static_cast<WPARAM>(endButton));
        return 0;
    }
    static constexpr UINT kEnd = WM_APP + 1;
    // Flips the box: checked becomes 0, unchecked becomes 1, and a second call for the same id
    // restores it. The id must name a button, as the cast is not checked.
    void Click(int id) { static_cast<CButton*>(GetDlgItem(id))->SetCheck(!IsDlgButtonChecked(id)); }

    std::function<void(ScriptedSettings&)> play;
    int endButton = IDOK;
    std::vector<int> shown;
    std::string screenshot;
};

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override { RegisterClientResources(); }
    // The values go in by position, with language before reject, which is not the order of shown.
    static GameSettings Words(int sound, int music, int count, int language, int reject)
    {
        return GameSettings{sound, music, count, language, reject};
    }
};

// Music and musicCount are compared too, so a dialog that lost either would fail although no box
// shows them.
bool Same(const GameSettings& a, const GameSettings& b)
{
    return a.soundEffect == b.soundEffect && a.music == b.music && a.musicCount == b.musicCount &&
           a.language == b.language && a.rejectWatch == b.rejectWatch;
}

TEST_F(SettingsDialog, TheBoxesShowAndReturnTheWords)
{
    struct Case {
        const char* name;
        GameSettings before;
        std::vector<int> clicks;
        int endButton;
        INT_PTR result;
        GameSettings after;
    };
    // In "sound ticked" the words 0, 0, 2, 1, 0 become 1, 0, 2, 1, 0: one click changes one word.
    // The cancelled row clicks two boxes and still expects its starting words.
    const Case cases[] = {
        {"confirmed unchanged", Words(1, 1, 3, 0, 1), {}, IDOK, IDOK, Words(1, 1, 3, 0, 1)},
        {"sound ticked", Words(0, 0, 2, 1, 0), {kSettingsSoundEffect}, IDOK, IDOK, Words(1, 0, 2, 1, 0)},
        {"sound unticked", Words(1, 1, 2, 1, 0), {kSettingsSoundEffect}, IDOK, IDOK, Words(0, 1, 2, 1, 0)},
        {"every box changed",
         Words(0, 1, 5, 0, 0),
         {kSettingsSoundEffect, kSettingsRejectWatch, kSettingsLanguage},
         IDOK,
         IDOK,
         Words(1, 1, 5, 1, 1)},
        {"cancelled after changes",
         Words(0, 0, 4, 1, 0),
         {kSettingsSoundEffect, kSettingsLanguage},
         IDCANCEL,
         IDCANCEL,
         Words(0, 0, 4, 1, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSettings dlg;
        dlg.m_settings = c.before;
        dlg.endButton = c.endButton;
        // Just the row that changes every box has three clicks, so the run writes one picture.
        if (c.clicks.size() == 3)
            dlg.screenshot = "settings_dialog.png";
        // Capturing the row by reference is sound because DoModal runs play within this same pass
        // of the loop.
        dlg.play = [&](ScriptedSettings& d) {
            for (int id : c.clicks)
                d.Click(id);
        };
        EXPECT_EQ(dlg.DoModal(), c.result);
        EXPECT_EQ(dlg.shown, (std::vector<int>{c.before.soundEffect, c.before.rejectWatch, c.before.language}));
        EXPECT_TRUE(Same(dlg.m_settings, c.after));
    }
}

}  // namespace
