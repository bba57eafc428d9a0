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

    void labelHidesAndShowsWithTheEdit()
    {
        QWidget panel;
        auto *edit = new LabeledEdit(u"名称"_qs, &panel);
        edit->hide();
        panel.show();
        QVERIFY(!edit->label()->isVisible()); // hidden before its panel was first shown

        edit->show();
        QVERIFY(edit->label()->isVisible());
        panel.hide();
        panel.show();
        QVERIFY(edit->label()->isVisible()); // the panel's hiding leaves it to the panel

        edit->setVisible(false);
        QVERIFY(!edit->label()->isVisible());
    }
};

QTEST_MAIN(TestLabeledEdit)
#include "tst_labeled_edit.moc"
