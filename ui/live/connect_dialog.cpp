// SPDX-License-Identifier: GPL-3.0-or-later
// The TNC dialog and the settings that remember its choice.
#include "ui/live/connect_dialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kavrell::ui {

namespace {

// Every key sits under the "tnc/" group of the application's QSettings; the reader and writer
// below must use the same keys.
const QString kKindKey = QStringLiteral("tnc/kind");
const QString kHostKey = QStringLiteral("tnc/host");
const QString kPortKey = QStringLiteral("tnc/port");
const QString kDeviceKey = QStringLiteral("tnc/device");
const QString kBaudKey = QStringLiteral("tnc/baud");

}  // namespace

// A key that was never written falls back to the value a default-constructed TncTarget already
// holds, so the defaults live in TncTarget alone.
TncTarget RememberedTncTarget() {
    const QSettings s;
    TncTarget t;
    // Only the exact text "serial" selects Serial; a missing or unknown value gives TCP.
    t.kind = s.value(kKindKey).toString() == QLatin1String("serial") ? TncTarget::Kind::Serial : TncTarget::Kind::Tcp;
    t.host = s.value(kHostKey, t.host).toString();
    t.port = static_cast<quint16>(s.value(kPortKey, t.port).toUInt());
    t.device = s.value(kDeviceKey, t.device).toString();
    t.baudRate = s.value(kBaudKey, t.baudRate).toInt();
    return t;
}

// Both kinds' fields are written whatever the kind, so switching from TCP to serial and back still
// offers the last host and port.
void RememberTncTarget(const TncTarget& t) {
    QSettings s;
    s.setValue(kKindKey, t.kind == TncTarget::Kind::Serial ? QStringLiteral("serial") : QStringLiteral("tcp"));
    s.setValue(kHostKey, t.host);
    s.setValue(kPortKey, t.port);
    s.setValue(kDeviceKey, t.device);
    s.setValue(kBaudKey, t.baudRate);
}

ConnectDialog::ConnectDialog(const TncTarget& initial, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ConnectDialog"));
    setWindowTitle(QStringLiteral("Connect to TNC"));

    m_tcp = new QRadioButton(QStringLiteral("KISS over &TCP (Dire Wolf, soundmodem, fldigi)"), this);
    m_host = new QLineEdit(initial.host, this);
    m_port = new QSpinBox(this);
    // Port 0 cannot be chosen.
    m_port->setRange(1, 65535);
    m_port->setValue(initial.port);
    m_serial = new QRadioButton(QStringLiteral("KISS on a &serial port (hardware TNC)"), this);
    m_device = new QComboBox(this);
    // Editable, so a device that availablePorts() does not list can still be typed; setCurrentText
    // then shows the remembered device even if it is absent now.
    m_device->setEditable(true);
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) m_device->addItem(info.systemLocation());
    m_device->setCurrentText(initial.device);
    m_baud = new QComboBox(this);
    m_baud->setEditable(true);
    // Editable as well: a rate outside this list can be typed, and target() falls back to 9600
    // when it is not a positive number.
    for (const int baud : {1200, 4800, 9600, 19200, 38400, 57600, 115200}) m_baud->addItem(QString::number(baud));
    m_baud->setCurrentText(QString::number(initial.baudRate));
    m_tcp->setObjectName(QStringLiteral("tcp"));
    m_serial->setObjectName(QStringLiteral("serial"));
    m_host->setObjectName(QStringLiteral("host"));
    m_port->setObjectName(QStringLiteral("port"));
    m_device->setObjectName(QStringLiteral("device"));
    m_baud->setObjectName(QStringLiteral("baud"));

    auto* tcpForm = new QFormLayout;
    tcpForm->addRow(QStringLiteral("&Host:"), m_host);
    tcpForm->addRow(QStringLiteral("&Port:"), m_port);
    auto* serialForm = new QFormLayout;
    serialForm->addRow(QStringLiteral("&Device:"), m_device);
    serialForm->addRow(QStringLiteral("&Baud rate:"), m_baud);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Connect"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tcp);
    layout->addLayout(tcpForm);
    layout->addWidget(m_serial);
    layout->addLayout(serialForm);
    layout->addWidget(buttons);

    (initial.kind == TncTarget::Kind::Serial ? m_serial : m_tcp)->setChecked(true);
    // Only m_tcp is watched: both buttons share the dialog as parent and are auto-exclusive, so
    // checking m_serial also unchecks m_tcp and fires this signal.
    connect(m_tcp, &QRadioButton::toggled, this, &ConnectDialog::updateEnabled);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Called by hand because the initial setChecked above ran before the connection existed.
    updateEnabled();
}

void ConnectDialog::updateEnabled() {
    const bool tcp = m_tcp->isChecked();
    m_host->setEnabled(tcp);
    m_port->setEnabled(tcp);
    m_device->setEnabled(!tcp);
    m_baud->setEnabled(!tcp);
}

// All four fields are read whatever the kind, so the caller sees the inactive kind's values too,
// and RememberTncTarget keeps them.
TncTarget ConnectDialog::target() const {
    TncTarget t;
    t.kind = m_tcp->isChecked() ? TncTarget::Kind::Tcp : TncTarget::Kind::Serial;
    t.host = m_host->text().trimmed();
    t.port = static_cast<quint16>(m_port->value());
    t.device = m_device->currentText().trimmed();
    bool ok = false;
    const int baud = m_baud->currentText().toInt(&ok);
    // Text "abc" gives ok false, and "-1200" gives a value that is not positive; both end as 9600.
    t.baudRate = ok && baud > 0 ? baud : 9600;
    return t;
}

// The target is remembered only when the dialog is accepted; Cancel leaves the settings as they
// were.
std::optional<TncTarget> AskTncTarget(QWidget* parent) {
    ConnectDialog dialog(RememberedTncTarget(), parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const TncTarget t = dialog.target();
    RememberTncTarget(t);
    return t;
}

}  // namespace kavrell::ui
