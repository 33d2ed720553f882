// The table's chi panel: made once with its twelve buttons, placed at the
// top of the screen left of the action bar, hidden until the chi button
// opens it.
#include <memory>

#include "client/card_entity.h"
#include "client/chi_panel.h"
#include "client/table_scene.h"
#include "engine/runtime/control_record.h"
#include "engine/runtime/entity.h"
#include "engine/runtime/text_entity.h"

namespace {

constexpr int32_t kPanelLayer = 10010;
constexpr int32_t kOff = -100;

}  // namespace

void TableScene::CreateChiPanel()
{
    auto* panel = World().RegisterObject(std::make_unique<ChiChoicePanel>());
    m_chiPanel = panel;
    panel->SetLayer(kPanelLayer);
    if (Entity* plane = panel->GetPlane()) {
        const ImageRef frame = GetImageRef(Picture(kPicChiPanel), 0);
        if (frame.imageId)
            TextEntity::DrawImageCentred(World(), *plane, plane->GetWidth() / 2, plane->GetHeight() / 2, frame,
                                         frame.width, frame.height, 0.0, 1.0, kNoTint);
    }
    const int32_t panelId = panel->GetControlId();
    for (int i = 0; i < kChiPanelButtons; ++i) {
        auto* button = World().RegisterObject(std::make_unique<ChiChoiceButton>());
        const bool firstRow = i < kChiRowButtons;
        const MessageData self = MessageData::Word(button->GetControlId());
        button->Create(panelId, firstRow ? kChiFirstRowClick : kChiSecondRowClick, self, kOff, kOff, kChiButtonWidth,
                       kChiButtonHeight, 0);
        button->SetFacePicture(Picture(kPicCardFaces));
        if (ControlRecord* record = button->GetRecord(); record && firstRow) {
            // The panel hears the pointer on a choice to preview its groups.
            record->SetEventSlot(kSlotEnter, kChiFirstRowEnter, panelId, self);
            record->SetEventSlot(kSlotLeave, kChiFirstRowLeave, panelId, self);
            panel->firstRowIds[std::size_t(i)] = button->GetControlId();
        }
        panel->OnButton(i, button->GetRecord());
        button->Reset();
        button->Hide();
    }
    panel->Hide();
}

void TableScene::PlaceChiPanel(int32_t barLeft)
{
    Entity* plane = m_chiPanel ? m_chiPanel->GetPlane() : nullptr;
    if (!plane)
        return;
    m_chiPanel->MoveTo(barLeft - plane->GetWidth() / 2 - 10, plane->GetHeight() / 2);
    m_chiPanel->PlaceButtons();
}
