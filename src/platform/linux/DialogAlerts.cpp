#include "platform/linux/DialogAlerts.h"

#include <QMessageBox>
#include <QPushButton>

namespace brixol {

int DialogAlerts::run(const QString& message, const QString& informative, const QStringList& buttons)
{
    QMessageBox box;
    box.setWindowTitle("Brixol");
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(informative);
    box.setLayoutDirection(Qt::RightToLeft);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    QList<QAbstractButton*> made;
    for (const QString& title : buttons)
        made << box.addButton(title, made.isEmpty() ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
    if (!made.isEmpty())
        box.setDefaultButton(qobject_cast<QPushButton*>(made.first()));
    box.exec();
    return int(made.indexOf(box.clickedButton()));
}

} // namespace brixol
