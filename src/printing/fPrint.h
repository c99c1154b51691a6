#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// A spinner bound to a text box: each click moves the box's number by one step within the limits.
class UpDown : public QWidget
{
    Q_OBJECT
public:
    UpDown(QLineEdit *buddy, double min, double max, double step, QWidget *parent = nullptr);
    void stepBy(int steps);

signals:
    void changed();

private:
    QLineEdit *m_buddy;
    double m_min, m_max, m_step;
};

// The print preview and layout window "资料打印": shows the current print job on a paper picture at two thirds of
// the page and adjusts the layout settings of its print mode, which it stores when it closes. It works on the print
// state alone, never on the job that opened it.
class fPrint : public QWidget
{
    Q_OBJECT
public:
    // The window while it is loaded, else nullptr.
    static fPrint *Instance();
    // Loads the window when needed, shows it maximised and sizes and repaints its paper.
    static fPrint *ShowWindow();

    ~fPrint() override;

    // Sizes and centres the paper, sets the preview scale and repaints.
    void ResizePaper();
    // Writes the print state into the settings of the current mode.
    void SaveSet();
    // A new job has replaced the print state: every input is filled again from it and the paper repainted.
    void LoadJob();
    // The scale the preview draws at.
    float PreviewScale() const { return m_previewScale; }

    // The page size the paper stands for, in twips (the output's page unless a test set one).
    QSizeF PageTwips() const;
    void SetPageTwipsForTesting(const QSizeF &twips) { m_pageTwipsOverride = twips; }

    // Handlers, as the controls run them.
    void cmdPrint_Click();
    void cmdSetup_Click();
    void cboTitle_Click();
    void RepaintPaper();

    // The leading number of a text (digits with an optional decimal point after optional blanks), 0 when none.
    static double NumericValue(const QString &text);

    QLineEdit *txtTop = nullptr;
    QLineEdit *txtLeft = nullptr;
    QLineEdit *txtBi = nullptr;
    QComboBox *cboTitle = nullptr;
    QLineEdit *txtTitleSize = nullptr;
    QLineEdit *txtContenSize = nullptr;
    UpDown *UpDown3 = nullptr; // top margin
    UpDown *UpDown4 = nullptr; // left margin
    UpDown *UpdBi = nullptr; // scale in percent
    UpDown *UpDown2 = nullptr; // title size
    UpDown *UpDown1 = nullptr; // content size
    QCheckBox *cekSize = nullptr;
    QLabel *lblSize[2] = { nullptr, nullptr };
    QLineEdit *txtSize[2] = { nullptr, nullptr };
    QCheckBox *cekTaoDa = nullptr;
    QPlainTextEdit *Text1 = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdSetup = nullptr;
    QWidget *Picture1 = nullptr; // grey backdrop
    QWidget *picP = nullptr; // the paper

    // Draws the current print mode on the paper (its paint event).
    void PaintPaper(QPainter &painter);
    // Draws the paper's frame on the backdrop (the backdrop's paint event).
    void PaintBackdrop(QPainter &painter);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    explicit fPrint(QWidget *parent = nullptr);
    void Form_Load();
    void CentrePaper();
    void LayoutBackdrop();
    void OnSizeBox(QLineEdit *box, float *target);

    float m_previewScale = 1;
    QSizeF m_pageTwipsOverride;
    bool m_saved = false;
    bool m_loading = false;
};
