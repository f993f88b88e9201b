// SPDX-License-Identifier: GPL-3.0-or-later
// "Connect to TNC…": the kind of TNC (KISS over TCP: host and port; or a
// serial port: device and baud rate), remembered between runs.
#pragma once

#include <QDialog>
#include <optional>

#include "tnc/tnc_connection.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace kavrell::ui {

// The target of the last connection, from the user's settings (defaults:
// TCP to localhost:8001; serial at 9600 baud).
TncTarget RememberedTncTarget();
void RememberTncTarget(const TncTarget& target);

class ConnectDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConnectDialog(const TncTarget& initial, QWidget* parent = nullptr);
    TncTarget target() const;

private:
    void updateEnabled();

    QRadioButton* m_tcp = nullptr;
    QRadioButton* m_serial = nullptr;
    QLineEdit* m_host = nullptr;
    QSpinBox* m_port = nullptr;
    QComboBox* m_device = nullptr;
    QComboBox* m_baud = nullptr;
};

// Shows the dialog with the remembered target; the chosen target (then
// remembered), or none when cancelled.
std::optional<TncTarget> AskTncTarget(QWidget* parent);

}  // namespace kavrell::ui
