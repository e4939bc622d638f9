// The search dialogs of every kind, offscreen over a real database, driven through the public
// search procedures: what opening shows, searching by each field, what a code, a name with a
// quote or accents and an emptied box find, the box's length per field, choosing and cancelling,
// prospective clients, a column that cannot be read, and the quick-add button.
#include "support/modales.h"
#include "support/qtest_main.h"
#include "support/respuestas.h"

#include "core/dataset/rejilladatos.h"
#include "directories/busquedas.h"
#include "directories/tbuscar.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

using Codigos = QList<int>;

// The same five parties in every party table. Codes 12, 120 and 1200 begin with "12"; 212 holds
// "12" elsewhere; 17 begins with "1" only. Names are stored in mixed case, with accents, a quote
// and (code 120) no tax number, so that each fault of the search shows.
struct Fila {
    int codigo;
    const char* nombre;
    const char* nif; // nullptr: NULL
};
const Fila Partes[] = {
    {12, "García López, Ana", "12345678Z"},
    {120, "D'ORS PÉREZ, EUGENIO", nullptr},
    {1200, "GARCÍA RUIZ, PEDRO", "B12345678"},
    {212, "ZAPATA MARTÍN, LUIS", "00000012T"},
    {17, "MORENO DÍAZ, JUAN", "X7654321Q"},
    {5, "ÁLVAREZ ÑÚÑEZ, MARÍA", "X1234567L"},
};
// ORDER BY the name: the Spanish order, whatever the capitals and accents (ÁLVAREZ first).
const Codigos OrdenPorNombre = {5, 120, 12, 1200, 17, 212};

const Fila Juzgados[] = {
    {12, "Juzgado de Primera Instancia nº 3", "Málaga"},
    {120, "JUZGADO DE LO SOCIAL D'ALBA", nullptr},
    {1200, "AUDIENCIA PROVINCIAL", "MADRID"},
    {212, "JUZGADO DE PAZ", "ÁVILA"},
    {17, "TRIBUNAL SUPERIOR", "Sevilla"},
    {5, "DECANATO", "ALCALÁ DE HENARES"},
};
const Codigos OrdenJuzgados = {1200, 5, 120, 212, 12, 17};

// Powers of attorney: number, notary, protocol.
struct Poder {
    int numero;
    const char* notario;
    const char* protocolo;
};
const Poder Poderes[] = {
    {12, "José María D'Ors", "1234/2020"}, {120, "ANA BELÉN RUIZ", nullptr}, {1200, "LUIS GARCÍA", "77/2019"},
    {212, "Pedro Núñez", "3412/2021"},    {17, "MARTA SOLER", "12/2022"},   {5, "CARMEN ÁLVAREZ", "500/2018"},
};
const Codigos OrdenPoderes = {5, 12, 17, 120, 212, 1200};

const char* const TablasPartes[] = {"CLIENTES_CON", "ABOGADOS_CON", "PROCURADORES_CON", "PROCURADORES",
                                    "COLABORADORES", "ORGANISMOS",   "ABOGADOS"};

QString nombreParte(int codigo)
{
    for (const Fila& f : Partes)
        if (f.codigo == codigo) return QString::fromUtf8(f.nombre);
    return {};
}

QVariant nulo(const char* t) { return t ? QVariant(QString::fromUtf8(t)) : QVariant(); }

void llenarBase()
{
    for (const char* tabla : TablasPartes)
        for (const Fila& f : Partes)
            dm->ejecutar(QStringLiteral("INSERT INTO %1 (CODIGO, APEYNOM, NIF) VALUES (:C, :N, :F)").arg(QLatin1String(tabla)),
                         {{"C", f.codigo}, {"N", QString::fromUtf8(f.nombre)}, {"F", nulo(f.nif)}});
    for (const Fila& f : Partes)
        dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, NIF, CLIENTE_POTENCIAL) VALUES (:C, :N, :F, 'N')",
                     {{"C", f.codigo}, {"N", QString::fromUtf8(f.nombre)}, {"F", nulo(f.nif)}});
    // Prospective clients: one of them is also a García.
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (30, 'GARCÍA POTENCIAL, RAÚL', 'S')");
    dm->ejecutar("INSERT INTO CLIENTES (CODIGO, APEYNOM, CLIENTE_POTENCIAL) VALUES (31, 'OTRO POTENCIAL', 'S')");
    for (const Fila& f : Juzgados)
        dm->ejecutar("INSERT INTO JUZGADOS (CODIGO, NOMBRE, POBLACION) VALUES (:C, :N, :P)",
                     {{"C", f.codigo}, {"N", QString::fromUtf8(f.nombre)}, {"P", nulo(f.nif)}});
    for (const Poder& p : Poderes)
        dm->ejecutar("INSERT INTO PODERES (NUMERO, NOTARIO, PROTOCOLO) VALUES (:C, :N, :P)",
                     {{"C", p.numero}, {"N", QString::fromUtf8(p.notario)}, {"P", nulo(p.protocolo)}});
}

// Each kind through its public procedure (own clients as 'N' unless told otherwise).
void buscarPorTipo(TipoBusqueda tipo, QString& campo, bool& acepta, const QString& potencial)
{
    switch (tipo) {
    case TipoBusqueda::ClientePropio: BuscaClientePropio(campo, potencial, acepta); break;
    case TipoBusqueda::ClienteContrario: BuscaClienteContrario(campo, acepta); break;
    case TipoBusqueda::AbogadoContrario: BuscaAbogadoContrario(campo, acepta); break;
    case TipoBusqueda::ProcuradorContrario: BuscaProcuradorContrario(campo, acepta); break;
    case TipoBusqueda::ProcuradorPropio: BuscaProcuradorPropio(campo, acepta); break;
    case TipoBusqueda::Colaborador: BuscaColaborador(campo, acepta); break;
    case TipoBusqueda::Organismo: BuscaOrganismo(campo, acepta); break;
    case TipoBusqueda::Juzgado: BuscaJuzgado(campo, acepta); break;
    case TipoBusqueda::AbogadoPropio: BuscaAbogadoPropio(campo, acepta); break;
    case TipoBusqueda::Poder: BuscaPoder(campo, acepta); break;
    }
}

struct Resultado {
    QString campo;
    bool acepta = false;
    bool visto = false;
};

// Opens the search of a kind asking for `campo`, runs `accion` on the dialog once it shows, and
// returns what the procedure handed back. A dialog the action left open (a failed check) is
// cancelled, so that a failure never hangs the test.
Resultado buscar(TipoBusqueda tipo, const QString& campo, std::function<void(TTfrmBuscar*)> accion,
                 const QString& potencial = QStringLiteral("N"))
{
    Resultado r;
    r.campo = campo;
    r.acepta = true; // must be set by the procedure
    prueba::alAparecer<TTfrmBuscar>(
        [accion](TTfrmBuscar* f) {
            accion(f);
            if (f->isVisible()) f->reject();
        },
        &r.visto);
    buscarPorTipo(tipo, r.campo, r.acepta, potencial);
    return r;
}

// Codes (first column) of the rows the grid lists, in order.
Codigos listados(TTfrmBuscar* f)
{
    ModeloConsulta* m = f->cxGrid1()->modelo();
    while (m->canFetchMore(QModelIndex())) m->fetchMore(QModelIndex());
    Codigos c;
    for (int r = 0; r < m->rowCount(); ++r) c << m->data(m->index(r, 0), ModeloConsulta::RolValor).toInt();
    return c;
}

int codigoActual(TTfrmBuscar* f)
{
    const QString col = f->descripcion().columnas.at(0).campo;
    return f->qrybuscar()->valor(col).toInt();
}

// Types into the search box key by key, accented letters too.
void teclear(TTfrmBuscar* f, const QString& texto)
{
    for (const QChar c : texto) {
        const Qt::Key k = c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, f->edBuscar(), k, QString(c), Qt::NoModifier);
    }
}

// Puts the grid's current row on the row with that code.
void irACodigo(TTfrmBuscar* f, int codigo)
{
    const int fila = listados(f).indexOf(codigo);
    QVERIFY2(fila >= 0, qPrintable(QString::number(codigo)));
    RejillaDatos* g = f->cxGrid1();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(fila, 1)).center());
    QCOMPARE(codigoActual(f), codigo);
}

const TipoBusqueda TiposPartes[] = {TipoBusqueda::ClientePropio,       TipoBusqueda::ClienteContrario,
                                    TipoBusqueda::AbogadoContrario,    TipoBusqueda::ProcuradorContrario,
                                    TipoBusqueda::ProcuradorPropio,    TipoBusqueda::Colaborador,
                                    TipoBusqueda::Organismo,           TipoBusqueda::AbogadoPropio};

const char* nombreTipo(TipoBusqueda t)
{
    static const char* const n[] = {"ClientePropio", "ClienteContrario", "AbogadoContrario", "ProcuradorContrario",
                                    "ProcuradorPropio", "Colaborador", "Organismo", "Juzgado", "AbogadoPropio", "Poder"};
    return n[static_cast<int>(t)];
}

} // namespace

Q_DECLARE_METATYPE(TipoBusqueda)

class TstBusquedas : public QObject {
    Q_OBJECT
    std::unique_ptr<prueba::BaseDatosPrueba> bd;

private slots:
    void init()
    {
        bd = std::make_unique<prueba::BaseDatosPrueba>();
        llenarBase();
    }
    void cleanup()
    {
        for (int t = 0; t <= static_cast<int>(TipoBusqueda::Poder); ++t) registrarCreadorAlta(static_cast<TipoBusqueda>(t), nullptr);
        bd.reset();
    }

    // Opening: caption, window class, the fields offered with the first chosen and an empty box,
    // the grid's columns, every row in the designed order, the quick-add button; cancelling
    // returns nothing and leaves Campo as it was.
    void alAbrir_data()
    {
        QTest::addColumn<TipoBusqueda>("tipo");
        QTest::addColumn<QString>("ventana");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QStringList>("campos");
        QTest::addColumn<QStringList>("columnas");
        QTest::addColumn<int>("largo");
        QTest::addColumn<Codigos>("orden");
        QTest::addColumn<QString>("pistaAlta"); // "" without the button

        const QStringList colsParte = {"Codigo", "Apellidos y nombre", "Nif/Cif"};
        const QString otraPista = "Alta de un nuevo registro";
        QTest::newRow("ClientePropio") << TipoBusqueda::ClientePropio << "TfrmBuscaClientePropio" << "Busqueda de clientes propios"
                                       << QStringList{"Nombre del Cliente", "Código cliente", "DNI/NIF"} << colsParte << 50
                                       << OrdenPorNombre << "Alta nuevo registro";
        QTest::newRow("ClienteContrario") << TipoBusqueda::ClienteContrario << "TfrmBuscaClienteContrario"
                                          << "Busqueda de clientes Contrarios"
                                          << QStringList{"Nombre del Cliente", "Código cliente", "DNI/NIF"} << colsParte << 50
                                          << OrdenPorNombre << otraPista;
        QTest::newRow("AbogadoContrario") << TipoBusqueda::AbogadoContrario << "TfrmBuscaAbogadoContrario"
                                          << "Busqueda de Abogados Contrarios"
                                          << QStringList{"Nombre del Abogado", "Código Abogado", "DNI/NIF"} << colsParte << 50
                                          << OrdenPorNombre << otraPista;
        QTest::newRow("ProcuradorContrario") << TipoBusqueda::ProcuradorContrario << "TfrmBuscaProcuradorContrario"
                                             << "Busqueda de Procuradores Contrarios"
                                             << QStringList{"Nombre del Procurador", "Código Procurador", "DNI/NIF"} << colsParte
                                             << 50 << OrdenPorNombre << otraPista;
        QTest::newRow("ProcuradorPropio") << TipoBusqueda::ProcuradorPropio << "TfrmBuscaProcuradorPropio"
                                          << "Busqueda de Procuradores propios"
                                          << QStringList{"Nombre del Procurador", "Código Procurador", "DNI/NIF"} << colsParte << 50
                                          << OrdenPorNombre << otraPista;
        QTest::newRow("Colaborador") << TipoBusqueda::Colaborador << "TfrmBuscaColaborador" << "Busqueda de Colaboradores"
                                     << QStringList{"Nombre", "Código", "DNI/NIF"} << colsParte << 50 << OrdenPorNombre << otraPista;
        QTest::newRow("Organismo") << TipoBusqueda::Organismo << "TfrmBuscaOrganismos" << "Busqueda de organismos"
                                   << QStringList{"Nombre", "Código", "DNI/NIF"} << QStringList{"Codigo", "Nombre", "Nif/Cif"} << 50
                                   << OrdenPorNombre << otraPista;
        QTest::newRow("Juzgado") << TipoBusqueda::Juzgado << "TfrmBuscaJuzgado" << "Busqueda de Juzgados"
                                 << QStringList{"Nombre del juzgado", "Código", "Poblacion"}
                                 << QStringList{"Codigo", "Juzgado", "Poblacion"} << 100 << OrdenJuzgados << otraPista;
        QTest::newRow("AbogadoPropio") << TipoBusqueda::AbogadoPropio << "TfrmBuscaAbogadoPropio" << "Busqueda de Abogados propios"
                                       << QStringList{"Nombre del Abogado", "Código Abogado", "DNI/NIF"} << colsParte << 50
                                       << OrdenPorNombre << "";
        QTest::newRow("Poder") << TipoBusqueda::Poder << "TfrmBuscaPoder" << "Localiza un Poder"
                               << QStringList{"Numero", "Num. Protocolo", "Notario"}
                               << QStringList{"Numero", "Protocolo", "Notario"} << 12 << OrdenPoderes << "";
    }
    void alAbrir()
    {
        QFETCH(TipoBusqueda, tipo);
        QFETCH(QString, ventana);
        QFETCH(QString, titulo);
        QFETCH(QStringList, campos);
        QFETCH(QStringList, columnas);
        QFETCH(int, largo);
        QFETCH(Codigos, orden);
        QFETCH(QString, pistaAlta);
        prueba::Respuestas r;
        const Resultado res = buscar(tipo, "CODIGO", [&](TTfrmBuscar* f) {
            QCOMPARE(f->objectName(), ventana);
            QCOMPARE(f->windowTitle(), titulo);
            QStringList ofrecidos;
            for (int i = 0; i < f->cbCampos()->count(); ++i) ofrecidos << f->cbCampos()->itemText(i);
            QCOMPARE(ofrecidos, campos);
            QCOMPARE(f->cbCampos()->currentIndex(), 0);
            QVERIFY(!f->cbCampos()->isEditable());
            QVERIFY(f->edBuscar()->text().isEmpty());
            QCOMPARE(f->edBuscar()->maxLength(), largo);
            QCOMPARE(f->focusWidget(), f->edBuscar());
            QStringList cabeceras;
            for (int c = 0; c < f->cxGrid1()->model()->columnCount(); ++c)
                cabeceras << f->cxGrid1()->model()->headerData(c, Qt::Horizontal).toString();
            QCOMPARE(cabeceras, columnas);
            QCOMPARE(listados(f), orden);
            QCOMPARE(f->FlatButton1()->text(), QString("&Seleccionar"));
            QCOMPARE(f->FlatButton2()->text(), QString("&Cancelar"));
            // The quick-add button waits, disabled, for its creator.
            QCOMPARE(f->FlaTcxButton4()->isVisible(), !pistaAlta.isEmpty());
            if (!pistaAlta.isEmpty()) {
                QCOMPARE(f->FlaTcxButton4()->text(), QString("&Alta"));
                QCOMPARE(f->FlaTcxButton4()->toolTip(), pistaAlta);
                QVERIFY(!f->FlaTcxButton4()->isEnabled());
            }
            QTest::mouseClick(f->FlatButton2(), Qt::LeftButton);
        });
        QVERIFY(res.visto);
        QVERIFY(!res.acepta);
        QCOMPARE(res.campo, QString("CODIGO"));
    }

    // Each field of each kind finds its row, and the row chosen comes back in Campo.
    void porCadaCampo_data()
    {
        QTest::addColumn<TipoBusqueda>("tipo");
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Codigos>("hallados");
        QTest::addColumn<int>("elegido");
        for (TipoBusqueda t : TiposPartes) {
            const QByteArray n = nombreTipo(t);
            // Typed in small letters, stored in mixed case and capitals, with accents.
            QTest::newRow(n + " nombre") << t << 0 << "garcía" << Codigos{12, 1200} << 12;
            // Without the accents and the capitals it was stored with.
            QTest::newRow(n + " nombre sin acentos") << t << 0 << "ALVAREZ NUÑEZ" << Codigos{5} << 5;
            QTest::newRow(n + " código") << t << 1 << "12" << Codigos{120, 12, 1200} << 1200;
            QTest::newRow(n + " nif") << t << 2 << "5678z" << Codigos{12} << 12;
        }
        QTest::newRow("Juzgado nombre") << TipoBusqueda::Juzgado << 0 << "juzgado de" << Codigos{120, 212, 12} << 212;
        QTest::newRow("Juzgado código") << TipoBusqueda::Juzgado << 1 << "17" << Codigos{17} << 17;
        QTest::newRow("Juzgado población") << TipoBusqueda::Juzgado << 2 << "ála" << Codigos{12} << 12;
        QTest::newRow("Poder número") << TipoBusqueda::Poder << 0 << "120" << Codigos{120, 1200} << 120;
        QTest::newRow("Poder protocolo") << TipoBusqueda::Poder << 1 << "/2020" << Codigos{12} << 12;
        QTest::newRow("Poder notario") << TipoBusqueda::Poder << 2 << "núñez" << Codigos{212} << 212;
    }
    void porCadaCampo()
    {
        QFETCH(TipoBusqueda, tipo);
        QFETCH(int, campo);
        QFETCH(QString, texto);
        QFETCH(Codigos, hallados);
        QFETCH(int, elegido);
        prueba::Respuestas r;
        const QString columna = tipo == TipoBusqueda::Poder ? "NUMERO" : "CODIGO";
        const Resultado res = buscar(tipo, columna, [&](TTfrmBuscar* f) {
            f->cbCampos()->setCurrentIndex(campo);
            teclear(f, texto);
            QCOMPARE(f->edBuscar()->text(), texto.toUpper()); // the box shows capitals
            QCOMPARE(listados(f), hallados);
            irACodigo(f, elegido);
            QTest::keyClick(f->edBuscar(), Qt::Key_Return);
        });
        QVERIFY(res.acepta);
        QCOMPARE(res.campo, QString::number(elegido));
    }

    // Quotes are searched as they are, accents and capitals whatever they are; text shaped like
    // SQL is just text.
    void textoTalCual_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Codigos>("hallados");
        QTest::newRow("comilla") << "d'ors" << Codigos{120};
        QTest::newRow("acentos y eñe") << "ñúñez" << Codigos{5};
        QTest::newRow("mayúsculas con acento") << "GARCÍA" << Codigos{12, 1200};
        QTest::newRow("sin acentos") << "garcia" << Codigos{12, 1200};
        QTest::newRow("eñe sin acento") << "nuñez" << Codigos{5};
        QTest::newRow("en medio del nombre") << "rc" << Codigos{12, 1200};
        QTest::newRow("sql") << "' OR ''='" << Codigos{};
    }
    void textoTalCual()
    {
        QFETCH(QString, texto);
        QFETCH(Codigos, hallados);
        prueba::Respuestas r; // no error message
        const Resultado res = buscar(TipoBusqueda::ClienteContrario, "APEYNOM", [&](TTfrmBuscar* f) {
            teclear(f, texto);
            QCOMPARE(listados(f), hallados);
            QTest::keyClick(f->edBuscar(), Qt::Key_Return);
        });
        QCOMPARE(res.acepta, !hallados.isEmpty());
        // The first row listed is the current one: its name comes back, as stored.
        if (!hallados.isEmpty()) QCOMPARE(res.campo, nombreParte(hallados.first()));
        else QCOMPARE(res.campo, QString("APEYNOM"));
    }

    // A code is searched by its beginning; in a code any key but a digit deletes the character
    // before the cursor.
    void codigoPorPrefijo()
    {
        prueba::Respuestas r;
        const Resultado res = buscar(TipoBusqueda::AbogadoContrario, "CODIGO", [&](TTfrmBuscar* f) {
            f->cbCampos()->setCurrentIndex(1);
            teclear(f, "12");
            QCOMPARE(listados(f), (Codigos{120, 12, 1200}));
            teclear(f, "a");
            QCOMPARE(f->edBuscar()->text(), QString("1"));
            QCOMPARE(listados(f), (Codigos{120, 12, 1200, 17}));
            teclear(f, "7 ");
            QCOMPARE(f->edBuscar()->text(), QString("1"));
            teclear(f, "7");
            QCOMPARE(listados(f), (Codigos{17}));
            QTest::keyClick(f->edBuscar(), Qt::Key_Enter);
        });
        QVERIFY(res.acepta);
        QCOMPARE(res.campo, QString("17"));
    }

    // Emptying the box lists every row again, those with an empty column too.
    void cajaVaciaMuestraTodo_data()
    {
        QTest::addColumn<TipoBusqueda>("tipo");
        QTest::addColumn<int>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<Codigos>("todos");
        QTest::newRow("nif") << TipoBusqueda::ClienteContrario << 2 << "1234" << OrdenPorNombre;
        QTest::newRow("nombre") << TipoBusqueda::ProcuradorPropio << 0 << "garc" << OrdenPorNombre;
        QTest::newRow("población") << TipoBusqueda::Juzgado << 2 << "mad" << OrdenJuzgados;
        QTest::newRow("protocolo") << TipoBusqueda::Poder << 1 << "20" << OrdenPoderes;
    }
    void cajaVaciaMuestraTodo()
    {
        QFETCH(TipoBusqueda, tipo);
        QFETCH(int, campo);
        QFETCH(QString, texto);
        QFETCH(Codigos, todos);
        prueba::Respuestas r;
        buscar(tipo, "CODIGO", [&](TTfrmBuscar* f) {
            f->cbCampos()->setCurrentIndex(campo);
            teclear(f, texto);
            QVERIFY(listados(f).size() < todos.size());
            for (int i = 0; i < texto.size(); ++i) QTest::keyClick(f->edBuscar(), Qt::Key_Backspace);
            QVERIFY(f->edBuscar()->text().isEmpty());
            QCOMPARE(listados(f), todos);
        });
    }

    // Another field empties the box (the whole list comes back) and limits its length to the
    // column: 12 for a code, else the column's declared length.
    void largoSegunCampo_data()
    {
        QTest::addColumn<TipoBusqueda>("tipo");
        QTest::addColumn<QList<int>>("largos");
        QTest::newRow("parte") << TipoBusqueda::Colaborador << QList<int>{50, 12, 15};
        QTest::newRow("cliente") << TipoBusqueda::ClientePropio << QList<int>{50, 12, 15};
        QTest::newRow("juzgado") << TipoBusqueda::Juzgado << QList<int>{100, 12, 35};
        QTest::newRow("poder") << TipoBusqueda::Poder << QList<int>{12, 60, 60};
    }
    void largoSegunCampo()
    {
        QFETCH(TipoBusqueda, tipo);
        QFETCH(QList<int>, largos);
        prueba::Respuestas r;
        buscar(tipo, "CODIGO", [&](TTfrmBuscar* f) {
            const int todos = listados(f).size();
            for (int i : {2, 1, 0}) {
                teclear(f, "1");
                QVERIFY(listados(f).size() < todos);
                f->cbCampos()->setCurrentIndex(i);
                QVERIFY(f->edBuscar()->text().isEmpty());
                QCOMPARE(f->edBuscar()->maxLength(), largos.at(i));
                QCOMPARE(listados(f).size(), todos);
                QCOMPARE(f->focusWidget(), f->edBuscar());
            }
        });
    }

    // An empty list chooses nothing: Enter and "&Seleccionar" leave the dialog open; Esc closes it
    // from the box or from the grid with nothing chosen.
    void listaVaciaYEsc_data()
    {
        QTest::addColumn<bool>("desdeRejilla");
        QTest::newRow("caja") << false;
        QTest::newRow("rejilla") << true;
    }
    void listaVaciaYEsc()
    {
        QFETCH(bool, desdeRejilla);
        prueba::Respuestas r;
        bool cerradoPorEsc = false;
        const Resultado res = buscar(TipoBusqueda::Organismo, "CODIGO", [&](TTfrmBuscar* f) {
            teclear(f, "no hay nadie así");
            QVERIFY(listados(f).isEmpty());
            QTest::keyClick(f->edBuscar(), Qt::Key_Return);
            QVERIFY(f->isVisible());
            QTest::mouseClick(f->FlatButton1(), Qt::LeftButton);
            QVERIFY(f->isVisible());
            QTest::mouseDClick(f->cxGrid1()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
            QVERIFY(f->isVisible());
            f->edBuscar()->clear();
            QWidget* foco = f->edBuscar();
            if (desdeRejilla) {
                foco = f->cxGrid1();
                foco->setFocus();
            }
            QTest::keyClick(foco, Qt::Key_Escape);
            cerradoPorEsc = !f->isVisible();
        });
        QVERIFY(cerradoPorEsc);
        QVERIFY(!res.acepta);
        QCOMPARE(res.campo, QString("CODIGO"));
    }

    // A double click on a row and "&Seleccionar" choose the current row, and any of the dialog's
    // fields can be asked for.
    void elegirConDobleClicOBoton_data()
    {
        QTest::addColumn<TipoBusqueda>("tipo");
        QTest::addColumn<bool>("dobleClic");
        QTest::addColumn<int>("fila");
        QTest::addColumn<QString>("columna");
        QTest::addColumn<QString>("valor");
        QTest::newRow("doble clic, nombre") << TipoBusqueda::ProcuradorContrario << true << 1 << "APEYNOM" << "D'ORS PÉREZ, EUGENIO";
        QTest::newRow("botón, nif vacío") << TipoBusqueda::ProcuradorContrario << false << 1 << "NIF" << "";
        QTest::newRow("botón, nif") << TipoBusqueda::ClientePropio << false << 2 << "nif" << "12345678Z";
        QTest::newRow("doble clic, población") << TipoBusqueda::Juzgado << true << 4 << "POBLACION" << "Málaga";
        QTest::newRow("botón, notario") << TipoBusqueda::Poder << false << 1 << "NOTARIO" << "José María D'Ors";
    }
    void elegirConDobleClicOBoton()
    {
        QFETCH(TipoBusqueda, tipo);
        QFETCH(bool, dobleClic);
        QFETCH(int, fila);
        QFETCH(QString, columna);
        QFETCH(QString, valor);
        prueba::Respuestas r;
        const Resultado res = buscar(tipo, columna, [&](TTfrmBuscar* f) {
            RejillaDatos* g = f->cxGrid1();
            const QPoint punto = g->visualRect(g->model()->index(fila, 1)).center();
            if (dobleClic) {
                QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, punto);
            } else {
                QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, punto);
                QTest::mouseClick(f->FlatButton1(), Qt::LeftButton);
            }
        });
        QVERIFY(res.acepta);
        QCOMPARE(res.campo, valor);
    }

    // Prospective clients: 'S' lists only them, and a search keeps to them.
    void clientesPotenciales()
    {
        prueba::Respuestas r;
        const Resultado res = buscar(
            TipoBusqueda::ClientePropio, "CODIGO",
            [&](TTfrmBuscar* f) {
                QCOMPARE(listados(f), (Codigos{30, 31}));
                teclear(f, "garcía");
                QCOMPARE(listados(f), (Codigos{30}));
                f->cbCampos()->setCurrentIndex(1);
                teclear(f, "1");
                QCOMPARE(listados(f), Codigos{});
                QTest::keyClick(f->edBuscar(), Qt::Key_Backspace);
                QCOMPARE(listados(f), (Codigos{30, 31}));
                QTest::keyClick(f->edBuscar(), Qt::Key_Return);
            },
            "S");
        QVERIFY(res.acepta);
        QCOMPARE(res.campo, QString("30"));
    }

    // A column the dialog does not have is reported and nothing is chosen; Campo stays.
    void columnaQueNoSePuedeLeer_data()
    {
        QTest::addColumn<TipoBusqueda>("tipo");
        QTest::addColumn<QString>("columna");
        QTest::newRow("no existe") << TipoBusqueda::ClienteContrario << "NOEXISTE";
        QTest::newRow("no es del diálogo") << TipoBusqueda::ClienteContrario << "TEL";
        // The powers' query reads every column, but the dialog's fields are three.
        QTest::newRow("poder") << TipoBusqueda::Poder << "NOTAS";
    }
    void columnaQueNoSePuedeLeer()
    {
        QFETCH(TipoBusqueda, tipo);
        QFETCH(QString, columna);
        prueba::Respuestas r({mrOk});
        const Resultado res = buscar(tipo, columna, [&](TTfrmBuscar* f) { QTest::keyClick(f->edBuscar(), Qt::Key_Return); });
        QVERIFY(!res.acepta);
        QCOMPARE(res.campo, columna);
        QCOMPARE(r.ultimo().texto, "Ha ocurrido el siguiente error qrybuscar: no existe el campo '" + columna + "'");
        QCOMPARE(r.ultimo().tipo, int(mtError));
        QCOMPARE(r.ultimo().botones, int(mbOk));
    }

    // "&Alta" with a creator: the list is read again with its filter; the new row becomes current
    // when the filter shows it, otherwise the current row stays; a creator that did not save
    // changes nothing.
    void alta_data()
    {
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<bool>("guardado");
        QTest::addColumn<Codigos>("despues");
        QTest::addColumn<int>("actual");
        QTest::newRow("visible") << "garc" << "GARCÍA NUEVA, ROSA" << true << Codigos{12, 500, 1200} << 500;
        QTest::newRow("oculta por el filtro") << "garc" << "PÉREZ NUEVO, LUIS" << true << Codigos{12, 1200} << 12;
        QTest::newRow("no guardada") << "garc" << "GARCÍA NUEVA, ROSA" << false << Codigos{12, 1200} << 12;
    }
    void alta()
    {
        QFETCH(QString, filtro);
        QFETCH(QString, nombre);
        QFETCH(bool, guardado);
        QFETCH(Codigos, despues);
        QFETCH(int, actual);
        int llamadas = 0;
        registrarCreadorAlta(TipoBusqueda::ClienteContrario, [&](int& codigo, bool& acepta) {
            ++llamadas;
            codigo = 500;
            acepta = guardado;
            if (guardado)
                dm->ejecutar("INSERT INTO CLIENTES_CON (CODIGO, APEYNOM) VALUES (500, :N)", {{"N", nombre}});
        });
        prueba::Respuestas r;
        const Resultado res = buscar(TipoBusqueda::ClienteContrario, "CODIGO", [&](TTfrmBuscar* f) {
            QVERIFY(f->FlaTcxButton4()->isEnabled());
            teclear(f, filtro);
            irACodigo(f, 12);
            QTest::mouseClick(f->FlaTcxButton4(), Qt::LeftButton);
            QCOMPARE(llamadas, 1);
            QCOMPARE(f->edBuscar()->text(), filtro.toUpper());
            QCOMPARE(listados(f), despues);
            QCOMPARE(codigoActual(f), actual);
            QCOMPARE(f->cxGrid1()->currentIndex().row(), despues.indexOf(actual));
            QTest::keyClick(f->edBuscar(), Qt::Key_Return);
        });
        QVERIFY(res.acepta);
        QCOMPARE(res.campo, QString::number(actual));
    }
};

PLEITORA_QTEST_MAIN(TstBusquedas)
#include "tst_busquedas.moc"
