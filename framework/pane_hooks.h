// What the notification handler and the main frame tell the chat and player
// list panes. A pane class derives from its hooks beside its window base
// and overrides what it shows; the frame's GetChatView and GetPlayerView
// return such panes, and a pane without the hooks is skipped. Records are
// the notification's body (NotifyRecord: read only within its length);
// user records are the application's own.
#pragma once
#include "framework/notify_record.h"
#include "framework/user_records.h"

class CWnd;

class ChatPaneHooks {
public:
    virtual ~ChatPaneHooks() = default;

    virtual void OnNoticeText(const char* /*text*/) {}
    virtual void OnLookerOnJoined(const UserRecord& /*user*/) {}
    virtual void OnLookerOnLeft(const UserRecord& /*user*/) {}
    virtual void OnChatText(const NotifyRecord& /*record*/) {}
    virtual void OnTableChat(const NotifyRecord& /*record*/) {}
    virtual void OnSilverChanged(const NotifyRecord& /*record*/) {}
    virtual void OnTableChanged(const NotifyRecord& /*record*/) {}
    virtual void OnPlayerCalled(const NotifyRecord& /*record*/) {}
    virtual void OnUserSatDown(const UserRecord& /*user*/) {}
    virtual void OnUserLeftTable(const UserRecord& /*user*/) {}
    virtual void OnRandomTable() {}
    virtual void OnScoreAmulet(const NotifyRecord& /*record*/) {}
    virtual void OnSeatNames() {}
    virtual void OnClothesChanged(const NotifyRecord& /*record*/) {}
    virtual void OnMemberChanged(const NotifyRecord& /*record*/) {}
};

class PlayerPaneHooks {
public:
    virtual ~PlayerPaneHooks() = default;

    virtual void OnLookerOnJoined(const UserRecord& /*user*/) {}
    // The looker-on's record is the application's; the pane clears it.
    virtual void OnLookerOnLeft(UserRecord& /*user*/) {}
    virtual void OnUserSatDown(const UserRecord& /*user*/) {}
    virtual void OnUserLeftTable(const UserRecord& /*user*/) {}
    virtual void OnPlayersUpdate(const NotifyRecord& /*record*/) {}
    virtual void OnRandomTable() {}
    virtual void OnTableChanged(const NotifyRecord& /*record*/) {}
    virtual void OnSilverChanged(const NotifyRecord& /*record*/) {}
    virtual void OnClothesChanged(const NotifyRecord& /*record*/) {}
    virtual void OnMemberChanged(const NotifyRecord& /*record*/) {}
};

// The hooks of a pane the frame returned, or null.
ChatPaneHooks* ChatHooksOf(CWnd* pane);
PlayerPaneHooks* PlayerHooksOf(CWnd* pane);
