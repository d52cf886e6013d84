#pragma once

#include <QString>
#include <QVariantMap>

#include <vector>

namespace brixol {

// Every text the settings panel shows, by key: one table, so each stays exactly as written.
struct PanelText {
    const char* key;
    const char* text;
};

const std::vector<PanelText>& panelTexts();
// The text under `key`; empty for a key that is not in the table.
QString panelText(const char* key);
// The table for the views: key -> text.
QVariantMap panelTextMap();

} // namespace brixol
