// The framework's modeless timed box for the last message of a table: its
// OK opens the link (with the signed query when asked), and every way of
// closing it also closes the main window. Made with new, created modeless
// from template 143; it deletes itself when its window is destroyed.
#pragma once
#include <string>

#include "framework/countdown_dlg.h"

class CLinkMsgDlg : public CCountdownDlg {
public:
    CLinkMsgDlg() = default;

    // Only a count above 0 replaces the default.
    void SetSeconds(int seconds)
    {
        if (seconds > 0)
            m_seconds = seconds;
    }
    void SetLink(const char* link, int signedLink)
    {
        m_link = link ? link : "";
        m_signedLink = signedLink;
    }
    const std::string& GetLink() const { return m_link; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void PostNcDestroy() override;

private:
    std::string m_link;
    int m_signedLink = 0;
};
