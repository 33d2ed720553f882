// The frame's left pane, in which the engine draws the table: the engine's
// host view under the game's own class name, with the host's behaviour.
#pragma once
#include "engine/runtime/host_view.h"

class CTableView : public CQNGameTableView {
    DECLARE_DYNCREATE(CTableView)

public:
    CTableView();
    ~CTableView() override;
};
