// The full-screen viewer: a frameless, maximised, modal window showing a copy of the chart.
#pragma once

#include <QDialog>
#include <QImage>

namespace ridgel {

// Opened by a double click on the main window's chart; destroys itself when it closes.
// A null picture shows only the background.
class TfrmFull : public QDialog {
    Q_OBJECT
public:
    TfrmFull(QWidget* owner, const QImage& picture);
};

} // namespace ridgel
