// Placeholder.
#include <QWidget>
class TfrmRidgel : public QWidget { Q_OBJECT };
