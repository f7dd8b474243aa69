#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class UpdateWizard;
}

// The modeless window that shows the download of an update and, at its end, offers the
// restart. It has no owner and is not kept above other windows. Cancel, the close box and
// Escape do not close it: they emit cancelRequested, and the update checker decides.
class UpdateWizard : public QDialog {
    Q_OBJECT

public:
    explicit UpdateWizard(const QString &applicationTitle);
    ~UpdateWizard() override;

    // The file now being fetched: "Downloading <number> of <count>", figures reset.
    void startFile(int number, int count);
    // Figures of the current file. dataSize is its declared size (0 when unknown), elapsedMs
    // the time since its request started.
    void showProgress(qint64 dataSize, qint64 bytesRead, qint64 elapsedMs);
    // The completion page: "Upgrade completed!", both groups hidden, Cancel disabled, the
    // first button "&OK", enabled and focused.
    void showCompleted();
    bool isCompleted() const { return m_completed; }
    // Hides the window for good; no cancelRequested from then on.
    void closeForGood();

    void reject() override;

Q_SIGNALS:
    void cancelRequested();
    // The "&OK" button of the completion page.
    void okClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showSizeAndRate(double sizeKb, double rateKb);
    std::unique_ptr<Ui::UpdateWizard> ui;
    QString m_applicationTitle;
    int m_number = 0;
    int m_count = 0;
    bool m_completed = false;
    bool m_closing = false;
};
