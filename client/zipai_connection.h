// The game's connection to the game server: the framework's connection with
// the game's requests, their time-out, and the recovery after a game
// request that found no answer. User-interface thread only.
#pragma once
#include <cstdint>
#include <string>

#include "client/game_requests.h"
#include "framework/game_connection.h"

class CZiPaiApp;

class CZiPaiConnection : public CGameConnection {
public:
    CZiPaiConnection();
    ~CZiPaiConnection() override;

    // Game requests (ids above 220000) report what really happened; one that
    // awaited its reply and got none starts the application's recovery.
    int Request(std::string& text, int requestId, int* length, const void* data, int* replyCode,
                BYTE** replyData, int replyExpected) override;
    // 5 seconds for every game request, the framework's table otherwise.
    int GetRequestTimeout(int requestId) override;

    // The reply code, or 10100 when no reply came.
    virtual int SendMove(std::string& text, const MoveRequest& request);
    // 1 when accepted (the reply's first 56 bytes into reply), else 0.
    virtual int SendDraw(std::string& text, const DrawRequest& request, BYTE reply[kDrawReplySize]);
    // 1 when accepted or waiting for the other seats; *code the reply code
    // or 10100.
    virtual int SendPeng(std::string& text, const PengRequest& request, int* code);
    virtual int SendPass(std::string& text, const PassRequest& request);
    virtual int SendChi(std::string& text, const ChiRequest& request, int* code);
    // requestId 229045 or 229049; 1 only when accepted.
    virtual int SendFourMove(std::string& text, int requestId, const FourRequest& request, int unused, int* code);
    virtual int SendHu(std::string& text, const HuRequest& request);
    virtual int SendWatchAsk();
    virtual int SendWatchPermission(int lookerUserId, int allow);

    // The reply code (0 for a message that went out one-way), or 10100.
    int SendGameMessage(int target, int subCode, int length, const void* payload, int flag);
    int SendServerMessage(int subCode, int length, const void* payload, int flag);
    int SendExitAsk(const char* reason);
    int SendExitReply(int askingUserId, int agree);

    // The identity head of the own user.
    RequestHeader MakeIdentity();

private:
    // Sends size bytes of record; the reply data is freed, *code gets the
    // reply code or 10100 when the request failed.
    int Send(std::string& text, int requestId, const void* record, int size, int flag, int* code,
             BYTE* replyOut = nullptr, int replyOutSize = 0);
    // 221052 and 400007: an answer to another user's request.
    int SendAnswer(int requestId, int askingUserId, int yes);
    int SendMessageRecord(int requestId, int target, int subCode, int length, const void* payload, int flag);
    CZiPaiApp* ZiPaiApp();
};
