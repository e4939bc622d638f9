// The IBAN calculator dialog, offscreen: digits-only fields, its two refusals and where the focus
// goes, the results of an accepted dialog and of a cancelled one, and the bank picker button.
// 2100 0418 0200051332: control digits 45 (weights 4,8,5,10,9,7,3,6 give 95 -> 11 - 7 = 4;
// weights 1,2,4,8,5,10,9,7,3,6 give 105 -> 11 - 6 = 5), IBAN ES91 (MOD 97-10).
#include "support/qtest_main.h"
#include "core/iban/frmcalculoiban.h"
#include "core/iban/iban.h"
#include "core/ui/mensajes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The dialog's four account fields in CCC order, so helpers can fill them all in one call.
struct Campos {
    QLineEdit *banco, *sucursal, *dc, *cuenta;
};

// Fields are found by object name, and findChild returns null if a name no longer matches.
Campos campos(QWidget& w)
{
    return {w.findChild<QLineEdit*>("edBanco"), w.findChild<QLineEdit*>("edSucursal"), w.findChild<QLineEdit*>("eddc"),
            w.findChild<QLineEdit*>("edcuenta")};
}

void escribir(const Campos& c, const QString& banco, const QString& sucursal, const QString& dc, const QString& cuenta)
{
    // Each field is cleared before typing so earlier text doesn't mix with the new keystrokes. The
    // keystrokes pass through the same filtering a user's would, so letters and surplus digits are
    // dropped.
    for (auto [e, t] : {std::pair{c.banco, banco}, {c.sucursal, sucursal}, {c.dc, dc}, {c.cuenta, cuenta}}) {
        e->clear();
        // An empty string types nothing, which is how unCampoVacioNoSeAcepta leaves one field
        // blank.
        QTest::keyClicks(e, t);
    }
}

void pulsar(QWidget& w, const char* boton) { QTest::mouseClick(w.findChild<QPushButton*>(boton), Qt::LeftButton); }

} // namespace

// Each slot builds its own dialog. init and cleanup replace the message boxes with a recorder and
// drop any bank picker, so no test sees another's hooks.
class TstCalculoIban : public QObject {
    Q_OBJECT

    QList<mensajes::Mostrado> mostrados;

private slots:
    void init()
    {
        mostrados.clear();
        // Messages are recorded instead of shown and answered with mrOk at once, so a refusal
        // never blocks. Tests count mostrados to tell a refusal from an acceptance.
        mensajes::setRespondedor([this](const mensajes::Mostrado& m) {
            mostrados << m;
            return int(mrOk);
        });
    }
    void cleanup()
    {
        // Both hooks are cleared because the picker lambda in
        // elSelectorDeBancosRellenaBancoYSucursal captures that test's locals by reference, and
        // they are gone once it returns.
        mensajes::setRespondedor(nullptr);
        registrarSeleccionarBancoSucursal(nullptr);
    }

    void alAbrir()
    {
        TfrmCalculoIban w;
        w.show();
        // Waiting until the window is exposed lets the initial focus settle before it is compared.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Calcular IBAN a partir de un CCC"));
        QCOMPARE(w.focusWidget(), campos(w).banco);
        QCOMPARE(w.findChild<QPushButton*>("bCalcular")->text(), QStringLiteral("Calcular iban"));
        QCOMPARE(w.findChild<QPushButton*>("bCancelar")->text(), QStringLiteral("Cancelar"));
        // No picker registered yet: the button is there but cannot be used.
        auto* buscar = w.findChild<QToolButton*>("bBuscarBanco");
        QVERIFY(buscar->isVisible());
        QVERIFY(!buscar->isEnabled());
    }

    void soloDigitos()
    {
        TfrmCalculoIban w;
        w.show();
        const Campos c = campos(w);
        // Only the digits of "2a1-0 0" survive, giving 2100.
        QTest::keyClicks(c.banco, "2a1-0 0");
        QCOMPARE(c.banco->text(), QStringLiteral("2100"));
        QTest::keyClick(c.banco, Qt::Key_Backspace);
        QCOMPARE(c.banco->text(), QStringLiteral("210"));
        QTest::keyClicks(c.sucursal, "0418999");
        QCOMPARE(c.sucursal->text(), QStringLiteral("0418")); // four at most
        QTest::keyClicks(c.dc, "4.5x6");
        // 4 and 5 are kept, the dot and x are refused, and 6 is refused because the field is
        // already full at two digits.
        QCOMPARE(c.dc->text(), QStringLiteral("45"));
        // Eleven digits are typed and the eleventh is dropped, since the account holds ten.
        QTest::keyClicks(c.cuenta, "02000513321");
        QCOMPARE(c.cuenta->text(), QStringLiteral("0200051332"));
        // A pasted text with anything but digits is refused whole.
        c.cuenta->clear();
        c.cuenta->insert("0200-051332");
        QCOMPARE(c.cuenta->text(), QString());
    }

    // Each row gives the index of the field left empty: 0 banco, 1 sucursal, 2 dc, 3 cuenta.
    void unCampoVacioNoSeAcepta_data()
    {
        QTest::addColumn<int>("vacio");
        QTest::newRow("banco") << 0;
        QTest::newRow("sucursal") << 1;
        QTest::newRow("dc") << 2;
        QTest::newRow("cuenta") << 3;
    }
    void unCampoVacioNoSeAcepta()
    {
        QFETCH(int, vacio);
        TfrmCalculoIban w;
        w.show();
        // The four values form a valid account, so the blanked field is the only reason for the
        // refusal.
        QStringList t{"2100", "0418", "45", "0200051332"};
        t[vacio].clear();
        escribir(campos(w), t[0], t[1], t[2], t[3]);
        pulsar(w, "bCalcular");
        QCOMPARE(mostrados.size(), 1);
        QCOMPARE(mostrados[0].texto, QStringLiteral(" La cuenta de bancaria no es correcta"));
        QCOMPARE(mostrados[0].tipo, int(mtError));
        QCOMPARE(mostrados[0].botones, int(mbOk));
        QVERIFY(w.isVisible());
        // A result of 0 means the dialog was neither accepted nor rejected yet.
        QCOMPARE(w.result(), 0);
        // The other fields are left as typed, not filled.
        QCOMPARE(campos(w).sucursal->text(), t[1]);
    }

    void digitosDeControlEquivocadosNombranLosBuenos()
    {
        TfrmCalculoIban w;
        w.show();
        const Campos c = campos(w);
        // Short sucursal and cuenta with a wrong dc of 00. The dialog pads the parts to 0418 and
        // 0200051332 before checking, then names 45 as the right control digits.
        escribir(c, "2100", "418", "00", "200051332");
        // Focus starts on banco so the later check proves the refusal moves focus to dc.
        c.banco->setFocus();
        pulsar(w, "bCalcular");
        QCOMPARE(mostrados.size(), 1);
        QCOMPARE(mostrados[0].texto,
                 QStringLiteral(" La cuenta de bancaria no es correcta, el dígito de control debería ser el: 45"));
        QCOMPARE(mostrados[0].tipo, int(mtError));
        QCOMPARE(mostrados[0].botones, int(mbOk));
        QVERIFY(w.isVisible());
        QCOMPARE(w.focusWidget(), c.dc);
        // The fields were filled before the check.
        QCOMPARE(c.sucursal->text(), QStringLiteral("0418"));
        QCOMPARE(c.cuenta->text(), QStringLiteral("0200051332"));

        // Corrected, it is accepted.
        c.dc->clear();
        QTest::keyClicks(c.dc, "45");
        pulsar(w, "bCalcular");
        // Still one message: the corrected attempt adds none.
        QCOMPARE(mostrados.size(), 1);
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // iban() gives only the country code and check digits, here ES91, not the full account.
        QCOMPARE(w.iban(), QStringLiteral("ES91"));
    }

    void resultadosDelDialogo_data()
    {
        QTest::addColumn<QStringList>("tecleado");
        QTest::addColumn<QStringList>("esperado"); // iban, banco, sucursal, dc, cuenta
        // Short parts come back filled with '0' to 4, 4, 2 and 10.
        QTest::newRow("relleno") << QStringList{"2100", "418", "45", "200051332"}
                                 << QStringList{"ES91", "2100", "0418", "45", "0200051332"};
        // Check digits below 10 keep their leading zero.
        QTest::newRow("ES05") << QStringList{"4051", "4138", "30", "3340524785"}
                              << QStringList{"ES05", "4051", "4138", "30", "3340524785"};
        // The parts are padded to 0075, 0001 and 0000000123, and the typed 82 is accepted as is.
        QTest::newRow("banco corto") << QStringList{"75", "1", "82", "123"}
                                     << QStringList{"ES92", "0075", "0001", "82", "0000000123"};
    }
    void resultadosDelDialogo()
    {
        QFETCH(QStringList, tecleado);
        QFETCH(QStringList, esperado);
        // Outputs start as "x" so any value the dialog failed to write shows up in the comparison.
        QString iban = "x", banco = "x", sucursal = "x", dc = "x", cuenta = "x";
        bool acepta = false;
        // CalcularIBANDialogo runs the dialog modally and returns only when it closes. The typing
        // is therefore queued on a zero timer and runs inside the dialog's event loop, where the
        // active modal widget is the dialog.
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<TfrmCalculoIban*>(QApplication::activeModalWidget());
            QVERIFY(w);
            escribir(campos(*w), tecleado[0], tecleado[1], tecleado[2], tecleado[3]);
            pulsar(*w, "bCalcular");
            // A refusal would leave the dialog open, so rejecting it lets CalcularIBANDialogo
            // return and the test fail on acepta instead of hanging.
            if (w->isVisible()) w->reject(); // refused: end the test instead of waiting
        });
        CalcularIBANDialogo(iban, banco, sucursal, dc, cuenta, acepta);
        QVERIFY(acepta);
        QCOMPARE((QStringList{iban, banco, sucursal, dc, cuenta}), esperado);
        // A valid account shows no message at all.
        QCOMPARE(mostrados.size(), 0);
    }

    void cancelarNoDevuelveNada()
    {
        // Outputs start with distinct values so the comparison proves cancelling writes none of
        // them.
        QString iban = "ES00", banco = "1", sucursal = "2", dc = "3", cuenta = "4";
        bool acepta = true;
        QTimer::singleShot(0, this, [&] {
            auto* w = qobject_cast<TfrmCalculoIban*>(QApplication::activeModalWidget());
            QVERIFY(w);
            escribir(campos(*w), "2100", "0418", "45", "0200051332");
            // A valid account is typed first, so unchanged outputs come from cancelling and not
            // from a refusal.
            pulsar(*w, "bCancelar");
        });
        CalcularIBANDialogo(iban, banco, sucursal, dc, cuenta, acepta);
        QVERIFY(!acepta);
        QCOMPARE((QStringList{iban, banco, sucursal, dc, cuenta}), (QStringList{"ES00", "1", "2", "3", "4"}));
    }

    void elSelectorDeBancosRellenaBancoYSucursal()
    {
        bool elegir = false;
        int llamadas = 0;
        // The picker fills both strings by reference and returns whether a choice was made. It
        // refuses a null parent, so a successful pick also shows the dialog passes itself as
        // parent.
        registrarSeleccionarBancoSucursal([&](QString& banco, QString& sucursal, QWidget* padre) {
            ++llamadas;
            if (!padre) return false;
            if (!elegir) return false;
            banco = "2100";
            sucursal = "0418";
            return true;
        });
        TfrmCalculoIban w;
        w.show();
        const Campos c = campos(w);
        auto* buscar = w.findChild<QToolButton*>("bBuscarBanco");
        // Registering the picker before building the dialog enables the button, unlike in alAbrir.
        QVERIFY(buscar->isEnabled());

        // Closed without a choice: nothing changes.
        escribir(c, "9999", "8888", "", "");
        // Focus starts on banco so the final check shows a successful pick moves focus to dc.
        c.banco->setFocus();
        QTest::mouseClick(buscar, Qt::LeftButton);
        QCOMPARE(llamadas, 1);
        // A false return leaves both fields as typed.
        QCOMPARE(c.banco->text() + "/" + c.sucursal->text(), QStringLiteral("9999/8888"));

        elegir = true;
        QTest::mouseClick(buscar, Qt::LeftButton);
        QCOMPARE(llamadas, 2);
        QCOMPARE(c.banco->text() + "/" + c.sucursal->text(), QStringLiteral("2100/0418"));
        QCOMPARE(w.focusWidget(), c.dc);
    }
};

PLEITORA_QTEST_MAIN(TstCalculoIban)
#include "tst_calculoiban.moc"
