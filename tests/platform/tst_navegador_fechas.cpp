// The agenda's three-month navigator: each month it shows carries its own title, right above it,
// so that a day is read under its month.
#include "support/qtest_main.h"
#include "platform/agendavista.h"

#include <QCalendarWidget>
#include <QLabel>

class TestNavegadorFechas : public QObject {
    Q_OBJECT

private slots:
    void cadaMesConSuTitulo_data()
    {
        QTest::addColumn<QDate>("antes");
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QStringList>("titulos");
        QTest::addColumn<int>("mesDelDia");
        QTest::newRow("día en el primer mes") << QDate(2026, 1, 5) << QDate(2026, 12, 15)
                                              << QStringList{"diciembre 2026", "enero 2027", "febrero 2027"} << 0;
        // October's page already shows December third: the day stays there, under its title.
        QTest::newRow("día en el tercer mes") << QDate(2026, 10, 1) << QDate(2026, 12, 15)
                                              << QStringList{"octubre 2026", "noviembre 2026", "diciembre 2026"} << 2;
    }
    void cadaMesConSuTitulo()
    {
        QFETCH(QDate, antes);
        QFETCH(QDate, dia);
        QFETCH(QStringList, titulos);
        QFETCH(int, mesDelDia);
        agenda::NavegadorFechas n;
        n.resize(260, 700);
        n.setFecha(antes);
        n.setFecha(dia);
        n.show();
        QVERIFY(QTest::qWaitForWindowExposed(&n));
        QStringList vistos;
        for (int i = 0; i < 3; ++i) vistos << n.tituloMes(i);
        QCOMPARE(vistos, titulos);
        QCOMPARE(n.mes(mesDelDia)->selectedDate(), dia);
        QCOMPARE(n.fecha(), dia);
        // Each title is shown between the month above and its own month.
        for (int i = 1; i < 3; ++i) {
            auto* t = n.findChild<QLabel*>(QStringLiteral("tituloMes%1").arg(i));
            QVERIFY(t && t->isVisible());
            QCOMPARE(t->text(), titulos.at(i));
            QVERIFY(t->geometry().top() >= n.mes(i - 1)->geometry().bottom());
            QVERIFY(t->geometry().bottom() <= n.mes(i)->geometry().top());
        }
    }
};

PLEITORA_QTEST_MAIN(TestNavegadorFechas)
#include "tst_navegador_fechas.moc"
