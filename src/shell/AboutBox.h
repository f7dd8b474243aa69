#pragma once

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class AboutBox;
}

// The About box: program name, version, description, maker, the program's icon and a block of
// system information, with "Company Info" and "OK". It is modal (exec()) and centred on the
// screen; "Company Info" leaves it open. Its layout is AboutBox.ui.
class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget *parent = nullptr);
    ~AboutBox() override;

    static QString descriptionText();
    static QString noticeText();
    // "Available memory: <n> MB" from the text of /proc/meminfo; empty when it holds no figure.
    static QString memoryLine(const QByteArray &meminfo);
    // "Processors: <count> x <model>" from the text of /proc/cpuinfo; the fallbacks stand in
    // for what the text does not tell.
    static QString processorLine(const QByteArray &cpuinfo, int fallbackCount,
                                 const QString &fallbackModel);
    // The system information block of this machine.
    static QString systemInformation();

Q_SIGNALS:
    void companyInfoClicked();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void centreOnScreen();
    // Sizes designed for an 8 point font, grown with a larger one; the picture at the
    // screen's device pixel ratio.
    void applyLayout();

    std::unique_ptr<Ui::AboutBox> ui;
};
