// The labelled edit keeps its own place and its label to its left.
#include "labeled_edit.h"

#include <QTest>

using namespace vantrel;

class TestLabeledEdit : public QObject
{
    Q_OBJECT

private slots:
    void labelStaysLeftOfTheEdit()
    {
        QWidget panel;
        auto *edit = new LabeledEdit(u"用户名"_qs, &panel);
        edit->setGeometry(52, 40, 121, 20);
        panel.show(); // a hidden widget hears of its moves when shown
        QCOMPARE(edit->geometry(), QRect(52, 40, 121, 20));
        QCOMPARE(edit->label()->parentWidget(), &panel);
        QCOMPARE(edit->label()->text(), u"用户名"_qs);
        QCOMPARE(edit->label()->geometry().right(), 52 - 3 - 1);
        QCOMPARE(edit->label()->geometry().center().y(), edit->geometry().center().y());

        edit->move(100, 80);
        QCOMPARE(edit->label()->geometry().right(), 100 - 3 - 1);
        QCOMPARE(edit->label()->buddy(), edit);
    }
};

QTEST_MAIN(TestLabeledEdit)
#include "tst_labeled_edit.moc"
