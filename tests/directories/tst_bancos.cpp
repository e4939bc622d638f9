// The bank window over a real database, offscreen: the partial locates of its four search boxes,
// what the picker returns for each way of closing it, the bank and branch dialogs with their
// checks and code filling, a branch key changed into an existing one, and the pickers reaching
// the core windows through their registries.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/dataset/rejilladatos.h"
#include "core/iban/frmcalculoiban.h"
#include "core/iban/iban.h"
#include "core/ui/selectores.h"
#include "directories/bancos.h"
#include "directories/frmbancos.h"
#include "directories/frmmunicipio.h"
#include "directories/selectoresdirectorio.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// One seeded bank row; init stores each with suffix '000', so any other suffix seen later was
// written by a dialog.
struct Banco {
    const char* codigo;
    const char* nombre;
    const char* swift;
};
// In code order: 0049 0081 0128 0182 2100. Bankinter's name is stored in mixed case.
const Banco Bancos[] = {{"0182", "BBVA", "BBVAESMMXXX"},
                        {"0049", "BANCO SANTANDER", "BSCHESMMXXX"},
                        {"2100", "CAIXABANK", "CAIXESBBXXX"},
                        {"0081", "BANCO SABADELL", "BSABESBBXXX"},
                        {"0128", "Bankinter", "BKBKESMMXXX"}};

// One seeded branch row keyed by its bank's code: 0049 gets three branches, 0182 one, and 0081,
// 0128 and 2100 none.
struct Sucursal {
    const char* banco;
    const char* codigo;
    const char* nombre;
};
// The array order is not code order: buscar and seleccionar expect the window to open on bank 0049
// with branch 1111, the lowest codes, whatever the insert order.
const Sucursal Sucursales[] = {{"0049", "5000", "SEVILLA"},
                               {"0049", "1111", "MADRID CASTELLANA"},
                               {"0049", "1234", "BARCELONA DIAGONAL"},
                               {"0182", "0001", "OFICINA PRINCIPAL"}}; // CaixaBank has none

// Types into the box key by key, as the user does.
void teclear(QLineEdit* caja, const QString& texto)
{
    // Focus comes first so the key events reach a focused box; select-all plus Backspace empties
    // it, so the text replaces what was there, and an empty texto leaves the box empty.
    caja->setFocus();
    caja->selectAll();
    QTest::keyClick(caja, Qt::Key_Backspace);
    for (const QChar c : texto) {
        // One event per character, carrying only its text, so whatever the box does on each key
        // runs after every character, as when typing.
        QKeyEvent pulsada(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(caja, &pulsada);
    }
}

// The focus leaves the box (what Tab or a click elsewhere does).
void salir(QLineEdit* caja)
{
    // sendEvent delivers the FocusOut synchronously without moving focus anywhere, so the box's
    // leave handling runs before the next line reads its text.
    QFocusEvent fuera(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(caja, &fuera);
}

// Returns the given column from every row the query reports as read after leerTodo, in query
// order; tests compare these lists before and after a dialog to prove the grids did not change.
QStringList codigos(Consulta* q, const QString& campo)
{
    QStringList r;
    q->leerTodo();
    for (int i = 0; i < q->filasLeidas(); ++i) r << q->valorEn(i, campo).toString();
    return r;
}

} // namespace

// QtTest runs init before and cleanup after each slot, so every test starts from a fresh database
// seeded from Bancos and Sucursales.
class TestBancos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void ventana();
    void buscar_data();
    void buscar();
    void seleccionar_data();
    void seleccionar();
    void altaBanco_data();
    void altaBanco();
    void codigoCompletadoAlSalir();
    void modificaBanco();
    void altaSucursal_data();
    void altaSucursal();
    void sucursalCambiadaAUnaExistente();
    void sinBancoNoHaySucursal();
    void dialogosCerradosSinAceptar_data();
    void dialogosCerradosSinAceptar();
    void registro();

private:
    // The window is kept in m_ventana so cleanup can destroy it before the database.
    TfrmBancos* abrir();
    // Presses a button that opens dialog T and runs `accion` on it (the dialog is given up if the
    // action leaves it open).
    template <class T>
    bool enDialogo(QAbstractButton* boton, const std::function<void(T*)>& accion);
    // Reads the first row of a query through the test database's second connection; tests use it
    // to check what a dialog left stored.
    QVariantMap enOtra(const QString& sql, const QVariantMap& params = {});

    // Owns the per-test database; reset in cleanup after the window.
    std::unique_ptr<prueba::BaseDatosPrueba> m_bd;
    // Owns the window made by abrir, if a test opened one.
    std::unique_ptr<TfrmBancos> m_ventana;
};

void TestBancos::init()
{
    // The database is created before any insert, since the seeding below runs against it.
    m_bd = std::make_unique<prueba::BaseDatosPrueba>();
    for (const Banco& b : Bancos)
        dm->ejecutar("INSERT INTO COMUN_BANCOS (CODBANCO, DESBANCO, SUFIJO, SWIFT) VALUES (:C, :N, '000', :S)",
                     {{"C", b.codigo}, {"N", b.nombre}, {"S", b.swift}});
    // Every branch gets the same address, which sucursalCambiadaAUnaExistente checks survives a
    // modification that never touches it.
    for (const Sucursal& s : Sucursales)
        dm->ejecutar("INSERT INTO COMUN_SUCURSALES (CODBANCO, CODSUCUR, DESSUCUR, DIRECCION) VALUES (:B, :C, :N, 'CALLE MAYOR 1')",
                     {{"B", s.banco}, {"C", s.codigo}, {"N", s.nombre}});
}

void TestBancos::cleanup()
{
    // The window goes first so it is gone before the database it was opened on.
    m_ventana.reset();
    m_bd.reset();
}

TfrmBancos* TestBancos::abrir()
{
    // Assigning a new window destroys any earlier one held here.
    m_ventana = std::make_unique<TfrmBancos>();
    m_ventana->abrir();
    m_ventana->show();
    return m_ventana.get();
}

template <class T>
bool TestBancos::enDialogo(QAbstractButton* boton, const std::function<void(T*)>& accion)
{
    // visto stays false if the button never opens a T, which lets callers QVERIFY that the dialog
    // appeared.
    bool visto = false;
    prueba::alAparecer<T>([&](T* d) {
        accion(d);
        // A QVERIFY that fails inside accion returns only from the lambda, so the dialog may still
        // be open; rejecting it here means no path leaves it showing.
        if (d->isVisible()) d->reject();
    }, &visto);
    // The handler is registered before the click so it is in place when the dialog appears.
    boton->click();
    return visto;
}

QVariantMap TestBancos::enOtra(const QString& sql, const QVariantMap& params)
{
    return m_bd->segundaConexion()->primeraFila(sql, params);
}

void TestBancos::ventana()
{
    bool visto = false;
    QString titulo;
    QStringList columnasBancos, columnasSucursales;
    bool foco = false;
    // Values are only captured inside the handler and compared after MostrarBancos returns,
    // because a QCOMPARE in the lambda would return just from the lambda.
    prueba::alAparecer<TfrmBancos>([&](TfrmBancos* w) {
        titulo = w->windowTitle();
        foco = w->focusWidget() == w->edBuscar();
        for (int c = 0; c < w->grBancos()->model()->columnCount(); ++c)
            columnasBancos << w->grBancos()->model()->headerData(c, Qt::Horizontal).toString();
        for (int c = 0; c < w->grSucursales()->model()->columnCount(); ++c)
            columnasSucursales << w->grSucursales()->model()->headerData(c, Qt::Horizontal).toString();
        // Closing with Aceptar lets MostrarBancos return.
        w->btnAceptar()->click();
    }, &visto);
    MostrarBancos();
    QVERIFY(visto);
    QCOMPARE(titulo, QStringLiteral("Fichero de Bancos y Sucursales"));
    QVERIFY(foco);
    QCOMPARE(columnasBancos, (QStringList{"Banco", "Nombre", "Sufijo", "Bic/Swift"}));
    QCOMPARE(columnasSucursales, (QStringList{"Sucursal", "Nombre"}));
}

// Each row types into one search box and names the bank and branch expected current afterwards.
// Example "01": after '0' then '1', the first code starting with 01 in code order is 0128, which
// has no branches, so sucursal is empty. "9" matches nothing and leaves 0049/1111. "BANKI" must
// find the mixed-case Bankinter, and "D'" and "%" are expected to match nothing. "12" in the
// branch box searches the current bank 0049 and lands on 1234.
void TestBancos::buscar_data()
{
    QTest::addColumn<QString>("caja");
    QTest::addColumn<QString>("tecleado");
    QTest::addColumn<QString>("banco");    // current bank afterwards
    QTest::addColumn<QString>("sucursal"); // current branch afterwards ("" when it has none)
    QTest::newRow("código de banco") << "edBuscar" << "01" << "0128" << "";
    QTest::newRow("código completo") << "edBuscar" << "0182" << "0182" << "0001";
    QTest::newRow("código sin coincidencia: no se mueve") << "edBuscar" << "9" << "0049" << "1111";
    QTest::newRow("nombre en minúsculas") << "edDesBanco" << "bbv" << "0182" << "0001";
    QTest::newRow("nombre guardado en minúsculas") << "edDesBanco" << "BANKI" << "0128" << "";
    QTest::newRow("nombre con comilla: nada") << "edDesBanco" << "D'" << "0049" << "1111";
    QTest::newRow("código de sucursal") << "edCodsucur" << "12" << "0049" << "1234";
    QTest::newRow("nombre de sucursal") << "edDesSucur" << "sev" << "0049" << "5000";
    QTest::newRow("tanto por ciento: nada") << "edDesSucur" << "%" << "0049" << "1111";
}

void TestBancos::buscar()
{
    QFETCH(QString, caja);
    QFETCH(QString, tecleado);
    QFETCH(QString, banco);
    QFETCH(QString, sucursal);
    TfrmBancos* w = abrir();
    auto* edit = w->findChild<QLineEdit*>(caja);
    QVERIFY(edit);
    teclear(edit, tecleado);
    // The box is expected to show what was typed in upper case.
    QCOMPARE(edit->text(), tecleado.toUpper());
    QCOMPARE(w->qryDatos->valor("CODBANCO").toString(), banco);
    // The branch grid shows the branches of the current bank only.
    const QVariant enBanco = m_bd->modulo().escalar("SELECT COUNT(*) FROM COMUN_SUCURSALES WHERE CODBANCO = :B", {{"B", banco}});
    // The expected count comes from the database, so the row check holds for banks with zero, one
    // or three branches.
    QCOMPARE(w->qryDatos2->totalFilas(), enBanco.toInt());
    // An empty branch query is compared as an empty string rather than read, matching the "" rows
    // of the data.
    QCOMPARE(w->qryDatos2->vacia() ? QString() : w->qryDatos2->valor("CODSUCUR").toString(), sucursal);
}

// How the picker is left.
enum class Cierre { Aceptar, Escape, Marco };
// Registering Cierre lets QTest::addColumn and QFETCH carry it through a QVariant.
Q_DECLARE_METATYPE(Cierre)

void TestBancos::seleccionar_data()
{
    // Each row gives the codes passed in, an optional name typed before closing, how the picker is
    // closed, whether both tables are emptied first, the expected return, and the codes expected
    // back. Example "008" with no branch: the bank lands on 0081, which has no branches, so
    // ["0081", ""] comes back. Closing by Esc or the close box returns false and leaves the given
    // codes untouched.
    QTest::addColumn<QString>("bancoDado");
    QTest::addColumn<QString>("sucursalDada");
    QTest::addColumn<QString>("tecleado"); // typed into the bank-name box before closing
    QTest::addColumn<Cierre>("cierre");
    QTest::addColumn<bool>("sinBancos");
    QTest::addColumn<bool>("elegido");
    QTest::addColumn<QStringList>("resultado");
    QTest::newRow("banco y sucursal dados") << "0049" << "12" << "" << Cierre::Aceptar << false << true << QStringList{"0049", "1234"};
    QTest::newRow("prefijos dados") << "008" << "" << "" << Cierre::Aceptar << false << true << QStringList{"0081", ""};
    QTest::newRow("banco sin sucursales") << "2100" << "1" << "" << Cierre::Aceptar << false << true << QStringList{"2100", ""};
    QTest::newRow("nada coincide: las filas donde estaban") << "9" << "9" << "" << Cierre::Aceptar << false << true
                                                            << QStringList{"0049", "1111"};
    QTest::newRow("movido por el usuario") << "0049" << "12" << "caix" << Cierre::Aceptar << false << true << QStringList{"2100", ""};
    QTest::newRow("Esc") << "0049" << "12" << "" << Cierre::Escape << false << false << QStringList{"0049", "12"};
    QTest::newRow("cuadro de cierre") << "0049" << "12" << "caix" << Cierre::Marco << false << false << QStringList{"0049", "12"};
    QTest::newRow("sin bancos") << "0049" << "12" << "" << Cierre::Aceptar << true << false << QStringList{"0049", "12"};
}

void TestBancos::seleccionar()
{
    QFETCH(QString, bancoDado);
    QFETCH(QString, sucursalDada);
    QFETCH(QString, tecleado);
    QFETCH(Cierre, cierre);
    QFETCH(bool, sinBancos);
    QFETCH(bool, elegido);
    QFETCH(QStringList, resultado);
    // Branches are deleted before the banks they belong to.
    if (sinBancos) {
        dm->ejecutar("DELETE FROM COMUN_SUCURSALES");
        dm->ejecutar("DELETE FROM COMUN_BANCOS");
    }
    bool visto = false;
    QString sucursalMostrada;
    prueba::alAparecer<TfrmBancos>([&](TfrmBancos* w) {
        // Read before typing, so it is the text the picker opened with.
        sucursalMostrada = w->edCodsucur()->text();
        if (!tecleado.isEmpty()) teclear(w->edDesBanco(), tecleado);
        switch (cierre) {
        case Cierre::Aceptar: w->btnAceptar()->click(); break;
        case Cierre::Escape: QTest::keyClick(w->edBuscar(), Qt::Key_Escape); break;
        case Cierre::Marco: w->close(); break;
        }
        // qFail records the failure, and reject keeps the dialog from staying open when no way of
        // closing worked.
        if (w->isVisible()) {
            QTest::qFail("la ventana sigue abierta", __FILE__, __LINE__);
            w->reject();
        }
    }, &visto);
    // SeleccionarBancoSucursal writes through these references; when it returns false they are
    // expected to keep the given values.
    QString banco = bancoDado, sucursal = sucursalDada;
    QCOMPARE(SeleccionarBancoSucursal(banco, sucursal), elegido);
    QVERIFY(visto);
    QCOMPARE(sucursalMostrada, sucursalDada); // the given codes are written into the search boxes
    QCOMPARE((QStringList{banco, sucursal}), resultado);
}

// Each row types code, name, BIC and suffix, then gives the single message expected (empty when
// saved), the box expected to hold focus, and the stored row. Example "12" with empty suffix: the
// code is padded to 0012 and the suffix stored as 000; "7" becomes 007. "ABCDEFG" and " ABCDEFG  "
// both count as 7 characters and are refused, and "49" collides with the existing 0049 once
// padded.
void TestBancos::altaBanco_data()
{
    QTest::addColumn<QStringList>("tecleado"); // code, name, BIC, suffix
    QTest::addColumn<QString>("mensaje");      // "" when saved
    QTest::addColumn<QString>("foco");
    QTest::addColumn<QStringList>("guardado"); // code, name, BIC, suffix
    QTest::newRow("código 12 y sufijo vacío") << QStringList{"12", "BANCO DOCE", "ABCDEFGH", ""} << "" << ""
                                              << QStringList{"0012", "BANCO DOCE", "ABCDEFGH", "000"};
    QTest::newRow("minúsculas y sufijo 7") << QStringList{"13", "banco d'alba", "abcdefgh", "7"} << "" << ""
                                           << QStringList{"0013", "BANCO D'ALBA", "ABCDEFGH", "007"};
    QTest::newRow("sin código") << QStringList{"", "X", "ABCDEFGH", ""} << "Debe indicar el código del banco" << "edCodBanco"
                                << QStringList{};
    QTest::newRow("código en blanco") << QStringList{"  ", "X", "ABCDEFGH", ""} << "Debe indicar el código del banco"
                                      << "edCodBanco" << QStringList{};
    QTest::newRow("sin nombre") << QStringList{"13", " ", "ABCDEFGH", ""} << "Debe indicar el nombre del banco" << "edDesBanco"
                                << QStringList{};
    QTest::newRow("sin BIC") << QStringList{"13", "X", "", ""} << "Debe indicar el código BIC-SWIFT del banco" << "edSwift"
                             << QStringList{};
    QTest::newRow("BIC de 7") << QStringList{"13", "X", "ABCDEFG", ""} << "La longitud del BIC-SWIFT debe superior a 7 caracteres"
                              << "edSwift" << QStringList{};
    QTest::newRow("BIC de 7 entre blancos") << QStringList{"13", "X", " ABCDEFG  ", ""}
                                            << "La longitud del BIC-SWIFT debe superior a 7 caracteres" << "edSwift" << QStringList{};
    QTest::newRow("código que ya existe, sin ceros") << QStringList{"49", "X", "ABCDEFGH", ""} << "El código del banco ya existe"
                                                     << "edCodBanco" << QStringList{};
}

void TestBancos::altaBanco()
{
    QFETCH(QStringList, tecleado);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    QFETCH(QStringList, guardado);
    TfrmBancos* w = abrir();
    // Row count before the dialog; a refused entry must leave both the grid and the table at this
    // number.
    const int antes = w->qryDatos->totalFilas();
    QStringList textos;
    QString focoVisto;
    bool aceptado = false;
    QVERIFY(enDialogo<TfrmAltaBancos>(w->btnAltaBanco(), [&](TfrmAltaBancos* d) {
        QVERIFY(d->edCodBanco()->isEnabled());
        teclear(d->edCodBanco(), tecleado[0]);
        teclear(d->edDesBanco(), tecleado[1]);
        teclear(d->edSwift(), tecleado[2]);
        teclear(d->edSufijo(), tecleado[3]);
        // r collects the texts of messages shown while it lives; a single mrOk is queued only when
        // one message is expected.
        prueba::Respuestas r;
        if (!mensaje.isEmpty()) r << mrOk;
        d->btnAceptar()->click(); // straight from the last box: the code box was never left
        textos = r.textos();
        if (QWidget* f = d->focusWidget()) focoVisto = f->objectName();
        // A hidden dialog after Aceptar means it accepted; a refused entry keeps it open.
        aceptado = !d->isVisible();
    }));
    // Neither path may leave the bank query editing or holding unsaved changes.
    QVERIFY(!w->qryDatos->editando());
    QVERIFY(!w->qryDatos->hayCambiosPendientes());
    if (!mensaje.isEmpty()) {
        QCOMPARE(textos, QStringList{mensaje});
        QCOMPARE(focoVisto, foco);
        QVERIFY(!aceptado);
        QCOMPARE(w->qryDatos->totalFilas(), antes);
        // The grid shows every bank, so the table count must equal the grid count taken before.
        QCOMPARE(m_bd->modulo().escalar("SELECT COUNT(*) FROM COMUN_BANCOS").toInt(), antes);
        return;
    }
    QVERIFY(textos.isEmpty());
    QVERIFY(aceptado);
    const QVariantMap fila = enOtra("SELECT * FROM COMUN_BANCOS WHERE CODBANCO = :C", {{"C", guardado[0]}});
    QCOMPARE((QStringList{fila.value("CODBANCO").toString(), fila.value("DESBANCO").toString(), fila.value("SWIFT").toString(),
                          fila.value("SUFIJO").toString()}),
             guardado);
    // The newly saved bank becomes the current row.
    QCOMPARE(w->qryDatos->valor("CODBANCO").toString(), guardado[0]);
}

// Leaving the code box pads "7" to "0007", while leaving it emptied keeps it empty, so the
// combined text is "0007|".
void TestBancos::codigoCompletadoAlSalir()
{
    TfrmBancos* w = abrir();
    QString tras;
    QVERIFY(enDialogo<TfrmAltaBancos>(w->btnAltaBanco(), [&](TfrmAltaBancos* d) {
        teclear(d->edCodBanco(), "7");
        salir(d->edCodBanco());
        tras = d->edCodBanco()->text();
        teclear(d->edCodBanco(), "");
        salir(d->edCodBanco());
        tras += "|" + d->edCodBanco()->text(); // an emptied box is not made 0000
    }));
    QCOMPARE(tras, QStringLiteral("0007|"));
}

void TestBancos::modificaBanco()
{
    TfrmBancos* w = abrir();
    // Locating 0081 makes Sabadell current, so the double click below lands on its row.
    teclear(w->edBuscar(), "0081");
    bool desactivado = false;
    QString fondo;
    QStringList textos;
    // A double click on a bank opens it for modification; its own code is no duplicate.
    bool visto = false;
    prueba::alAparecer<TfrmAltaBancos>([&](TfrmAltaBancos* d) {
        // On modification the code box is disabled and styled; both are read here and checked
        // after the dialog closes.
        desactivado = !d->edCodBanco()->isEnabled();
        fondo = d->edCodBanco()->styleSheet();
        teclear(d->edDesBanco(), "banco sabadell sa");
        // "12" is expected stored as 012, the suffix padded to three digits.
        teclear(d->edSufijo(), "12");
        prueba::Respuestas r;
        // Saving must raise no duplicate message even though 0081 already exists, since it is the
        // bank's own code.
        d->btnAceptar()->click();
        textos = r.textos();
        if (d->isVisible()) d->reject();
    }, &visto);
    // The current query row is used as the grid row, and column 1 (name) is the cell
    // double-clicked.
    const QRect celda = w->grBancos()->visualRect(w->grBancos()->model()->index(w->qryDatos->filaActual(), 1));
    QTest::mouseDClick(w->grBancos()->viewport(), Qt::LeftButton, {}, celda.center());
    QVERIFY(visto);
    QVERIFY(desactivado);
    QVERIFY(fondo.contains("#e8f4ff"));
    QVERIFY(textos.isEmpty());
    const QVariantMap fila = enOtra("SELECT * FROM COMUN_BANCOS WHERE CODBANCO = '0081'");
    QCOMPARE(fila.value("DESBANCO").toString(), QStringLiteral("BANCO SABADELL SA"));
    QCOMPARE(fila.value("SUFIJO").toString(), QStringLiteral("012"));
    // SWIFT was not typed, so it must keep its seeded value.
    QCOMPARE(fila.value("SWIFT").toString(), QStringLiteral("BSABESBBXXX"));
    QVERIFY(!w->qryDatos->hayCambiosPendientes());
}

void TestBancos::altaSucursal_data()
{
    QTest::addColumn<QStringList>("tecleado"); // code, name, postal code
    QTest::addColumn<QString>("mensaje");
    QTest::addColumn<QString>("foco");
    QTest::addColumn<QString>("codigo");       // stored code
    // Rows type code, name and postal code into a new branch of 0049. "5" is stored as 0005;
    // "0001" exists only under 0182, so it is accepted here; "1111" already exists under 0049 and
    // is refused with focus back on the code box.
    QTest::newRow("código 5") << QStringList{"5", "valencia centro", "46001"} << "" << "" << "0005";
    QTest::newRow("código de otro banco") << QStringList{"0001", "PRINCIPAL", ""} << "" << "" << "0001";
    QTest::newRow("sin código") << QStringList{"", "X", ""} << "Debe indicar el código de la sucursal" << "edCodSucur" << "";
    QTest::newRow("sin nombre") << QStringList{"6", "  ", ""} << "Debe indicar el nombre de la sucursal" << "edDesSucur" << "";
    QTest::newRow("ya existe en su banco") << QStringList{"1111", "X", ""} << "El código de la sucursal ya existe" << "edCodSucur" << "";
}

void TestBancos::altaSucursal()
{
    QFETCH(QStringList, tecleado);
    QFETCH(QString, mensaje);
    QFETCH(QString, foco);
    QFETCH(QString, codigo);
    TfrmBancos* w = abrir();
    // The window opens on 0049, so the new branch belongs to it.
    QCOMPARE(w->qryDatos->valor("CODBANCO").toString(), QStringLiteral("0049"));
    QStringList textos;
    QString focoVisto, bancoDialogo;
    bool focoInicial = false;
    QVERIFY(enDialogo<TfrmSucursal>(w->btnAltaSucursal(), [&](TfrmSucursal* d) {
        // The dialog is expected to take its bank from the current bank row and start with focus
        // on the branch code box.
        bancoDialogo = d->cCodBanco;
        focoInicial = d->focusWidget() == d->edCodSucur();
        teclear(d->edCodSucur(), tecleado[0]);
        teclear(d->edDesSucur(), tecleado[1]);
        teclear(d->edCodPostal(), tecleado[2]);
        prueba::Respuestas r;
        if (!mensaje.isEmpty()) r << mrOk;
        d->btnAceptar()->click();
        textos = r.textos();
        if (QWidget* f = d->focusWidget()) focoVisto = f->objectName();
    }));
    QCOMPARE(bancoDialogo, QStringLiteral("0049"));
    QVERIFY(focoInicial);
    QVERIFY(!w->qryDatos2->editando());
    QVERIFY(!w->qryDatos2->hayCambiosPendientes());
    // Counted from the database whatever the outcome, to compare with the three seeded branches of
    // 0049.
    const int enBanco = m_bd->modulo().escalar("SELECT COUNT(*) FROM COMUN_SUCURSALES WHERE CODBANCO = '0049'").toInt();
    if (!mensaje.isEmpty()) {
        QCOMPARE(textos, QStringList{mensaje});
        QCOMPARE(focoVisto, foco);
        QCOMPARE(enBanco, 3);
        QCOMPARE(w->qryDatos2->totalFilas(), 3);
        return;
    }
    QVERIFY(textos.isEmpty());
    const QVariantMap fila = enOtra("SELECT * FROM COMUN_SUCURSALES WHERE CODBANCO = '0049' AND CODSUCUR = :C", {{"C", codigo}});
    QCOMPARE(fila.value("DESSUCUR").toString(), tecleado[1].toUpper());
    QCOMPARE(fila.value("CODPOSTAL").toString(), tecleado[2]);
    // A saved branch makes four for 0049 and becomes the current branch row.
    QCOMPARE(w->qryDatos2->totalFilas(), 4);
    QCOMPARE(w->qryDatos2->valor("CODSUCUR").toString(), codigo);
}

void TestBancos::sucursalCambiadaAUnaExistente()
{
    TfrmBancos* w = abrir();
    // Makes branch 1234 of 0049 current, the one the modify dialog opens.
    teclear(w->edCodsucur(), "1234");
    QStringList textos;
    bool sigueAbierto = false;
    QVERIFY(enDialogo<TfrmSucursal>(w->btnModificaSucursal(), [&](TfrmSucursal* d) {
        // The branch code stays editable on modification, unlike the bank code.
        QVERIFY(d->edCodSucur()->isEnabled());
        teclear(d->edCodSucur(), "1111");
        teclear(d->edDesSucur(), "CAMBIADA");
        {
            // The block ends this Respuestas before the next is made, so only the refused save's
            // message is gathered in textos.
            prueba::Respuestas r({mrOk});
            d->btnAceptar()->click(); // no duplicate check on a modification: the database refuses
            textos = r.textos();
        }
        // After the refusal the dialog must still be open, so the same dialog can be corrected and
        // saved.
        sigueAbierto = d->isVisible();
        // Corrected, it saves.
        teclear(d->edCodSucur(), "1235");
        // An empty Respuestas for the second save, which is expected to succeed.
        prueba::Respuestas r;
        d->btnAceptar()->click();
    }));
    QCOMPARE(textos.size(), 1);
    // Only non-emptiness is checked, since the message comes from the database refusing the save.
    QVERIFY(!textos.first().isEmpty());
    QVERIFY(sigueAbierto);
    QVERIFY(!w->qryDatos2->hayCambiosPendientes());
    // Changing the key keeps three branches for 0049: 1234 becomes 1235 rather than being added.
    QCOMPARE(codigos(w->qryDatos2, "CODSUCUR").size(), 3);
    QCOMPARE(enOtra("SELECT DESSUCUR, DIRECCION FROM COMUN_SUCURSALES WHERE CODBANCO = '0049' AND CODSUCUR = '1235'"),
             (QVariantMap{{"DESSUCUR", "CAMBIADA"}, {"DIRECCION", "CALLE MAYOR 1"}})); // the other columns kept
    QCOMPARE(enOtra("SELECT DESSUCUR FROM COMUN_SUCURSALES WHERE CODBANCO = '0049' AND CODSUCUR = '1111'").value("DESSUCUR").toString(),
             QStringLiteral("MADRID CASTELLANA"));
    // No branch of any bank keeps the old code 1234.
    QCOMPARE(enOtra("SELECT COUNT(*) AS N FROM COMUN_SUCURSALES WHERE CODSUCUR = '1234'").value("N").toInt(), 0);
}

void TestBancos::sinBancoNoHaySucursal()
{
    // With both tables empty there is no current bank, so none of the three buttons below may open
    // a dialog.
    dm->ejecutar("DELETE FROM COMUN_SUCURSALES");
    dm->ejecutar("DELETE FROM COMUN_BANCOS");
    TfrmBancos* w = abrir();
    bool abierto = false;
    // Any QDialog that appears is recorded and rejected, so a wrongly opened dialog fails the test
    // instead of blocking it.
    prueba::alAparecer<QDialog>([&](QDialog* d) {
        abierto = true;
        d->reject();
    }, nullptr, 300);
    w->btnAltaSucursal()->click();
    w->btnModificaSucursal()->click();
    w->btnModificaBanco()->click();
    // Gives a dialog time to appear and be caught by the handler before the check.
    QTest::qWait(400);
    QVERIFY(!abierto);
    QVERIFY(w->qryDatos->vacia());
    QVERIFY(w->qryDatos2->vacia());
}

void TestBancos::dialogosCerradosSinAceptar_data()
{
    QTest::addColumn<bool>("sucursal");
    QTest::addColumn<bool>("esAlta");
    QTest::addColumn<int>("forma"); // 0 "&Cerrar", 1 Esc, 2 close box
    // Three ways of closing times bank or branch times add or modify make twelve rows, named like
    // "sucursal alta, Esc".
    for (int forma : {0, 1, 2})
        for (bool sucursal : {false, true})
            for (bool esAlta : {true, false})
                QTest::addRow("%s %s, %s", sucursal ? "sucursal" : "banco", esAlta ? "alta" : "modificación",
                              forma == 0 ? "Cerrar" : forma == 1 ? "Esc" : "marco")
                    << sucursal << esAlta << forma;
}

void TestBancos::dialogosCerradosSinAceptar()
{
    QFETCH(bool, sucursal);
    QFETCH(bool, esAlta);
    QFETCH(int, forma);
    TfrmBancos* w = abrir();
    // Snapshots of both grids, compared after the dialog to prove nothing was added, changed or
    // reordered.
    const QStringList bancos = codigos(w->qryDatos, "CODBANCO");
    const QStringList sucursales = codigos(w->qryDatos2, "CODSUCUR");
    auto dejar = [forma](QDialog* d, QPushButton* cerrar, QLineEdit* caja) {
        if (forma == 0) cerrar->click();
        else if (forma == 1) QTest::keyClick(caja, Qt::Key_Escape);
        else d->close();
        // A failure here returns only from this lambda, but it is still recorded against the test.
        QVERIFY(!d->isVisible());
    };
    if (sucursal) {
        QVERIFY(enDialogo<TfrmSucursal>(esAlta ? w->btnAltaSucursal() : w->btnModificaSucursal(), [&](TfrmSucursal* d) {
            teclear(d->edCodSucur(), "9999");
            teclear(d->edDesSucur(), "DESCARTADA");
            dejar(d, d->btnCerrar(), d->edDesSucur());
        }));
    } else {
        QVERIFY(enDialogo<TfrmAltaBancos>(esAlta ? w->btnAltaBanco() : w->btnModificaBanco(), [&](TfrmAltaBancos* d) {
            // The bank code is typed only when adding, since modificaBanco shows the box disabled
            // on modification.
            if (esAlta) teclear(d->edCodBanco(), "9999");
            teclear(d->edDesBanco(), "DESCARTADO");
            dejar(d, d->btnCerrar(), d->edDesBanco());
        }));
    }
    QVERIFY(!w->qryDatos->editando() && !w->qryDatos2->editando());
    QVERIFY(!w->qryDatos->hayCambiosPendientes() && !w->qryDatos2->hayCambiosPendientes());
    QCOMPARE(codigos(w->qryDatos, "CODBANCO"), bancos);
    QCOMPARE(codigos(w->qryDatos2, "CODSUCUR"), sucursales);
    // Neither the typed code nor the typed name may have reached the table.
    QCOMPARE(enOtra("SELECT COUNT(*) AS N FROM COMUN_BANCOS WHERE DESBANCO = 'DESCARTADO' OR CODBANCO = '9999'").value("N").toInt(), 0);
    QCOMPARE(enOtra("SELECT COUNT(*) AS N FROM COMUN_SUCURSALES WHERE DESSUCUR = 'DESCARTADA' OR CODSUCUR = '9999'").value("N").toInt(), 0);
}

void TestBancos::registro()
{
    // Fills the registries that the haySeleccionar... checks and the pickers reached below depend
    // on.
    registrarSelectoresDirectorio();
    QVERIFY(haySeleccionarMunicipio());
    QVERIFY(haySeleccionarBancoSucursal());

    // The office record's municipality button reaches the municipality picker.
    bool visto = false;
    prueba::alAparecer<TfrmMunicipio>([&](TfrmMunicipio* w) {
        // "ÁVI" is expected to locate the municipality ÁVILA in the province of ÁVILA, ESPAÑA.
        teclear(w->edBuscar(), "ÁVI");
        w->btnAceptar()->click();
    }, &visto);
    QString provincia, municipio, pais;
    QVERIFY(SeleccionarMunicipioRegistrado(provincia, municipio, pais));
    QVERIFY(visto);
    QCOMPARE((QStringList{provincia, municipio, pais}), (QStringList{"ÁVILA", "ÁVILA", "ESPAÑA"}));

    // The IBAN calculator's search button reaches the bank picker and takes its codes.
    QString banco, sucursal;
    bool elegidoVisto = false;
    prueba::alAparecer<TfrmCalculoIban>([&](TfrmCalculoIban* c) {
        // Registered inside the calculator's handler, just before its search button is clicked, so
        // it catches the bank picker the calculator opens.
        prueba::alAparecer<TfrmBancos>([&](TfrmBancos* w) {
            teclear(w->edBuscar(), "0182");
            elegidoVisto = true;
            w->btnAceptar()->click();
        });
        c->findChild<QAbstractButton*>("bBuscarBanco")->click();
        // The codes are read from the calculator after the picker closes: 0182 and its only
        // branch, 0001.
        banco = c->banco();
        sucursal = c->sucursal();
        // Rejecting the calculator is expected to make CalcularIBANDialogo set acepta to false.
        c->reject();
    }, &visto);
    QString iban, b, s, dc, cuenta;
    // Starting true shows the call itself cleared it.
    bool acepta = true;
    CalcularIBANDialogo(iban, b, s, dc, cuenta, acepta);
    QVERIFY(visto);
    QVERIFY(elegidoVisto);
    QVERIFY(!acepta);
    QCOMPARE(banco, QStringLiteral("0182"));
    QCOMPARE(sucursal, QStringLiteral("0001"));
}

// tst_bancos.moc is included after this because TestBancos is declared with Q_OBJECT in this
// source file and needs its moc output compiled here.
PLEITORA_QTEST_MAIN(TestBancos)
#include "tst_bancos.moc"
