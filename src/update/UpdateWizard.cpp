/*
 * Displays what its caller reports: startFile for a file, showProgress as its data arrives,
 * showCompleted at the end. startFile keeps the file's number and the count because showProgress
 * needs them for the overall bar. Two flags change how input is treated: after completion the
 * right-hand button emits okClicked, and after closeForGood closing no longer asks for a cancel.
 */
#include "update/UpdateWizard.h"
#include "ui_UpdateWizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace {

// The picture at the wizard's left: a navy band with the program's icon.
QPixmap picture() {
    QPixmap pixmap(118, 218);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, 218);
    gradient.setColorAt(0, QColor(0x00, 0x00, 0x80));
    gradient.setColorAt(1, QColor(0x30, 0x60, 0xc0));
    painter.fillRect(pixmap.rect(), gradient);
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        painter.drawPixmap(27, 24, icon.pixmap(64, 64));
    return pixmap;
}

} // namespace

UpdateWizard::UpdateWizard(const QString &applicationTitle)
    : QDialog(nullptr)
    , ui(std::make_unique<Ui::UpdateWizard>())
    , m_applicationTitle(applicationTitle) {
    ui->setupUi(this);
    ui->Note->hide();
    ui->Picture->setPixmap(picture());
    connect(ui->CancelButton, &QPushButton::clicked, this, &UpdateWizard::cancelRequested);
    connect(ui->NextButton, &QPushButton::clicked, this, [this] {
        if (m_completed)
            Q_EMIT okClicked();
    });
    // Fills the labels before the first real file; the count of 0 leaves the overall bar at 0
    // without dividing by it.
    startFile(0, 0);
}

// Defined here, where Ui::UpdateWizard is a complete type, because the unique_ptr has to delete
// it.
UpdateWizard::~UpdateWizard() = default;

void UpdateWizard::startFile(int number, int count) {
    m_number = number;
    m_count = count;
    showSizeAndRate(0.0, 0.0);
    ui->TimeLeft->setText(tr("Preparing. . ."));
    ui->CurrentFileBar->setValue(0);
    ui->Files->setText(tr("Downloading %1 of %2").arg(number).arg(count));
    // Counts the files before this one as done: file 3 of 4 starts at 50.
    ui->AllFilesBar->setValue(count > 0 ? int(std::lround(100.0 * (number - 1) / count)) : 0);
}

void UpdateWizard::showProgress(qint64 dataSize, qint64 bytesRead, qint64 elapsedMs) {
    // With an unknown size the bytes read so far stand in for it, so the figure grows with the
    // download.
    const double sizeKb = double(dataSize > 0 ? dataSize : bytesRead) / 1024.0;
    const double rateKb =
        elapsedMs > 0 ? double(bytesRead) / 1024.0 / (double(elapsedMs) / 1000.0) : 0.0;
    showSizeAndRate(sizeKb, rateKb);
    if (rateKb > 0 && dataSize > 0) {
        // With 1 MB of 4 MB read in 4000 ms the rate is 256 Kb/s, and the remaining 3072 Kb give
        // 12 seconds, shown as 0:00:12.
        const qint64 left =
            std::llround(double(qMax<qint64>(0, dataSize - bytesRead)) / 1024.0 / rateKb);
        ui->TimeLeft->setText(tr("Estimated time left: %1:%2:%3")
                                  .arg(left / 3600)
                                  .arg(left / 60 % 60, 2, 10, QLatin1Char('0'))
                                  .arg(left % 60, 2, 10, QLatin1Char('0')));
    }
    // Capped because more bytes can arrive than were declared.
    const int percent = dataSize > 0 ? int(qMin<qint64>(100, bytesRead * 100 / dataSize)) : 0;
    ui->CurrentFileBar->setValue(percent);
    // Adds the current file's share to the finished ones: file 2 of 4 at 50 percent gives 25 + 12
    // = 37.
    if (m_count > 0)
        ui->AllFilesBar->setValue(
            qMin(100, int(std::lround(100.0 * (m_number - 1) / m_count)) + percent / m_count));
}

void UpdateWizard::showSizeAndRate(double sizeKb, double rateKb) {
    // %1 is written with a dot unless a translation asks for the locale's own (%L1).
    ui->FileSize->setText(tr("File size: %1 Kb").arg(sizeKb, 0, 'f', 1));
    ui->TransferRate->setText(tr("Transfer rate: %1 Kb/s").arg(rateKb, 0, 'f', 1));
}

void UpdateWizard::showCompleted() {
    m_completed = true;
    ui->Heading->setText(tr("Upgrade completed!"));
    ui->CurrentFileGroup->hide();
    ui->AllFilesGroup->hide();
    ui->Note->setText(tr("The update of %1 has been successfully completed.\n\nPress the OK "
                         "button to restart program.")
                          .arg(m_applicationTitle));
    ui->Note->show();
    ui->CancelButton->setEnabled(false);
    ui->NextButton->setText(tr("&OK"));
    ui->NextButton->setEnabled(true);
    ui->NextButton->setDefault(true);
    ui->NextButton->setFocus();
}

void UpdateWizard::closeForGood() {
    // Set before hiding, so that a close or reject from here on emits nothing.
    m_closing = true;
    hide();
}

// Escape arrives here; the base class is not called, since it would hide the window.
void UpdateWizard::reject() {
    if (!m_closing)
        Q_EMIT cancelRequested();
}

void UpdateWizard::closeEvent(QCloseEvent *event) {
    if (m_closing) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the window open until the receiver of the signal decides.
    event->ignore();
    Q_EMIT cancelRequested();
}
