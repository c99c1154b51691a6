#pragma once

#include "core/Globals.h"

#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;

// A window on one of the single-column tables whose values the subscriber windows offer in their lists. The
// three windows differ only in the texts and the table they work on.
class DictionaryWindow : public QWidget
{
    Q_OBJECT

public:
    struct Kind
    {
        QString caption;
        QString table;
        QString field;
        QString addPrompt;
        QString deleteNoun; // "真的删除" + noun + " '" + value + "'吗?"
        bool sizable = true;
        // Where the values are copied to (table, field): a value must fit each of them as well as its own field.
        QList<std::pair<QString, QString>> copiedTo;
    };

    // The most characters a value may have: the narrowest of its own field and the fields it is copied to
    // (0: no limit known).
    int valueLimit() const;

    ~DictionaryWindow() override;

    // Opens the dynaset and fills the list; false (after a message) when the table cannot be opened.
    bool Form_Load();
    void cmdAdd_Click();
    void cmdDelete_Click();
    void Lst_Click();

    QListWidget *Lst = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdClose = nullptr;

    const Kind &kind() const { return m_kind; }

protected:
    DictionaryWindow(const Kind &kind, QWidget *parent);

private:
    // Fills the list again from the file and selects the entry reading selected, when there is one.
    void reloadList(const QString &selected);

    Kind m_kind;
    RecordsetPtr m_rs;
    bool m_counted = false;
};

// Areas of the service region (table 区域).
class fQiYi : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit fQiYi(QWidget *parent = nullptr);
    static Kind kindInfo();
};

// Subscriber types (table 用户类型).
class fYHLX : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit fYHLX(QWidget *parent = nullptr);
    static Kind kindInfo();
};

// Sales staff (table 销售人员).
class fAZRY : public DictionaryWindow
{
    Q_OBJECT
public:
    explicit fAZRY(QWidget *parent = nullptr);
    static Kind kindInfo();
};
