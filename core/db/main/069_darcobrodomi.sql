-- "Pagos" of a remittance: DARCOBRODOMI gives every invoice of the remittance as collected, each
-- through DARCOBRO (the one way a collection and its posting are recorded), and marks the
-- remittance applied, all in the caller's transaction:
--   * the remittance's row is locked first: a second "Pagos" (from this workstation or another,
--     at once or later) finds it applied and is refused, so its invoices are collected once;
--   * refused while the active fiscal year, or the year of the charge date, is closed;
--   * each invoice is collected for what it still owes in whole cents, read under its row's lock;
--     an invoice paid meanwhile is skipped; the collection is dated the charge date (today when
--     the remittance has none), against the office's counter-account of collections, and
--     remembers the remittance (COBRO_BASE.CODREMESA); the invoice keeps the charge date.

CREATE EXCEPTION E_REMESA_NO_EXISTE 'La remesa no existe';
CREATE EXCEPTION E_REMESA_APLICADA 'La remesa ya ha sido aplicada';
CREATE EXCEPTION E_REMESA_CONTRAPARTIDA
  'Debe indicar la contrapartida de cobro facturas en la configuración de valores por defecto';

SET TERM ^ ;

CREATE PROCEDURE DARCOBRODOMI (CODREMESA INTEGER) AS
DECLARE VARIABLE V_APLICADO CHAR(1);
DECLARE VARIABLE V_FECHA DATE;
DECLARE VARIABLE V_TEXTO VARCHAR(100);
DECLARE VARIABLE V_CONTRA VARCHAR(20);
DECLARE VARIABLE V_FACTURA INTEGER;
DECLARE VARIABLE V_NUMERO VARCHAR(10);
DECLARE VARIABLE V_CENTIMOS DOUBLE PRECISION;
DECLARE VARIABLE V_COBRO INTEGER;
BEGIN
  V_APLICADO = NULL;
  SELECT APLICADO_DOMI, FECHACARGO, TEXTO FROM REMESAS_BANCARIAS WHERE CODIGO = :CODREMESA
    WITH LOCK INTO :V_APLICADO, :V_FECHA, :V_TEXTO;
  IF (V_APLICADO IS NULL) THEN EXCEPTION E_REMESA_NO_EXISTE;
  IF (V_APLICADO = 'S') THEN EXCEPTION E_REMESA_APLICADA;
  IF (V_FECHA IS NULL OR EXTRACT(YEAR FROM V_FECHA) < 1900) THEN V_FECHA = CAST('TODAY' AS DATE);

  IF (EXISTS (SELECT 1 FROM EJERCICIOS
              WHERE (ACTIVADO = 'S' OR EJERCICIO = EXTRACT(YEAR FROM :V_FECHA)) AND CERRADO = 'S')) THEN
    EXCEPTION E_COBRO_CERRADO;

  V_CONTRA = NULL;
  SELECT FIRST 1 TRIM(CONTRA_COBROS) FROM IVA_IRPF ORDER BY CODIGO INTO :V_CONTRA;
  IF (COALESCE(V_CONTRA, '') IN ('', '-')) THEN EXCEPTION E_REMESA_CONTRAPARTIDA;

  FOR SELECT CODRECAUDACION FROM VOLUNTA WHERE CODREMESA_BANCARIA = :CODREMESA ORDER BY CODRECAUDACION
    INTO :V_FACTURA DO
  BEGIN
    SELECT ROUND(COALESCE(EUROTOTAL, 0) * 100, 0) - ROUND(COALESCE(AEUROIMPORTE, 0) * 100, 0), ULTFACTURA
      FROM VOLUNTA WHERE CODRECAUDACION = :V_FACTURA
      WITH LOCK INTO :V_CENTIMOS, :V_NUMERO;
    IF (V_CENTIMOS > 0) THEN
    BEGIN
      EXECUTE PROCEDURE DARCOBRO (:V_FACTURA, :V_FECHA, :V_CENTIMOS / 100.00, :V_CONTRA,
          'Cobro Factura: ' || COALESCE(TRIM(:V_NUMERO), ''), 'Remesa ' || :CODREMESA, SUBSTRING(:V_TEXTO FROM 1 FOR 50))
        RETURNING_VALUES :V_COBRO;
      UPDATE COBRO_BASE SET CODREMESA = :CODREMESA WHERE CODIGO = :V_COBRO;
      UPDATE VOLUNTA SET FECHACARGO = :V_FECHA WHERE CODRECAUDACION = :V_FACTURA;
    END
  END

  UPDATE REMESAS_BANCARIAS SET APLICADO_DOMI = 'S' WHERE CODIGO = :CODREMESA;
END^

SET TERM ; ^
