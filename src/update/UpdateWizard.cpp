#include "update/UpdateWizard.h"
#include "ui_UpdateWizard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <cmath>

namespace {

const QString Preparing = QStringLiteral("Preparing. . .");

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
    startFile(0, 0);
}

UpdateWizard::~UpdateWizard() = default;

void UpdateWizard::startFile(int number, int count) {
    m_number = number;
    m_count = count;
    ui->FileSize->setText(QString::asprintf("File size: %.1f Kb", 0.0));
    ui->TransferRate->setText(QString::asprintf("Transfer rate: %.1f Kb/s", 0.0));
    ui->TimeLeft->setText(Preparing);
    ui->CurrentFileBar->setValue(0);
    ui->Files->setText(QString::asprintf("Downloading %d of %d", number, count));
    ui->AllFilesBar->setValue(count > 0 ? int(std::lround(100.0 * (number - 1) / count)) : 0);
}

void UpdateWizard::showProgress(qint64 dataSize, qint64 bytesRead, qint64 elapsedMs) {
    const double sizeKb = double(dataSize > 0 ? dataSize : bytesRead) / 1024.0;
    const double rateKb =
        elapsedMs > 0 ? double(bytesRead) / 1024.0 / (double(elapsedMs) / 1000.0) : 0.0;
    ui->FileSize->setText(QString::asprintf("File size: %.1f Kb", sizeKb));
    ui->TransferRate->setText(QString::asprintf("Transfer rate: %.1f Kb/s", rateKb));
    if (rateKb > 0 && dataSize > 0) {
        const qint64 left =
            std::llround(double(qMax<qint64>(0, dataSize - bytesRead)) / 1024.0 / rateKb);
        ui->TimeLeft->setText(QString::asprintf("Estimated time left: %d:%.2d:%.2d",
                                                int(left / 3600), int(left / 60 % 60),
                                                int(left % 60)));
    }
    const int percent = dataSize > 0 ? int(qMin<qint64>(100, bytesRead * 100 / dataSize)) : 0;
    ui->CurrentFileBar->setValue(percent);
    if (m_count > 0)
        ui->AllFilesBar->setValue(
            qMin(100, int(std::lround(100.0 * (m_number - 1) / m_count)) + percent / m_count));
}

void UpdateWizard::showCompleted() {
    m_completed = true;
    ui->Heading->setText(QStringLiteral("Upgrade completed!"));
    ui->CurrentFileGroup->hide();
    ui->AllFilesGroup->hide();
    ui->Note->setText(QStringLiteral("The update of %1 has been successfully completed.\n\nPress "
                                     "the OK button to restart program.")
                          .arg(m_applicationTitle));
    ui->Note->show();
    ui->CancelButton->setEnabled(false);
    ui->NextButton->setText(QStringLiteral("&OK"));
    ui->NextButton->setEnabled(true);
    ui->NextButton->setDefault(true);
    ui->NextButton->setFocus();
}

void UpdateWizard::closeForGood() {
    m_closing = true;
    hide();
}

void UpdateWizard::reject() {
    if (!m_closing)
        Q_EMIT cancelRequested();
}

void UpdateWizard::closeEvent(QCloseEvent *event) {
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    Q_EMIT cancelRequested();
}
