-- Bank returns the office can follow, and collections undone that free their invoice:
--   * each movement of an invoice may carry a reason (COBRO_BASE_MVTO.MOTIVO): a bank return is
--     the movement 'DV' dated the day of the return with the bank's reason, so that every return
--     of an invoice presented more than once stays in its movements;
--   * undoing the collections of an invoice whose remittance has been charged (its "Pagos"
--     applied) takes it out of that remittance, so that it can be presented in a new one; an
--     invoice in a remittance not charged yet stays in it.

ALTER TABLE COBRO_BASE_MVTO ADD MOTIVO VARCHAR(60);

SET TERM ^ ;

-- Undoes every collection of the invoice: their journal lines (in either journal) and the
-- collections go, a movement 'AN' records what had been collected, the invoice is left with
-- nothing collected and out of a remittance already charged. Refused when that would touch a
-- closed fiscal year.
CREATE OR ALTER PROCEDURE ALQ_ELIMINACOBRO (ICODRECAUDACION INTEGER) AS
DECLARE VARIABLE V_COBRADO DOUBLE PRECISION;
DECLARE VARIABLE V_CERRADO CHAR(1);
DECLARE VARIABLE V_COBROS INTEGER;
DECLARE VARIABLE V_REMESA INTEGER;
BEGIN
  V_COBRADO = NULL;
  SELECT COALESCE(AEUROIMPORTE, 0), CODREMESA_BANCARIA FROM VOLUNTA WHERE CODRECAUDACION = :ICODRECAUDACION
    WITH LOCK INTO :V_COBRADO, :V_REMESA;
  IF (V_COBRADO IS NULL) THEN EXCEPTION E_COBRO_FACTURA;

  EXECUTE PROCEDURE COBROS_EN_EJERCICIO_CERRADO (:ICODRECAUDACION) RETURNING_VALUES :V_CERRADO;
  IF (V_CERRADO = 'S') THEN EXCEPTION E_ANULACION_CERRADO;

  DELETE FROM DIARIO WHERE CODRECAUDACION = :ICODRECAUDACION AND COBRO_BASE IS NOT NULL;
  DELETE FROM DIARIO_HISTORICO WHERE CODRECAUDACION = :ICODRECAUDACION AND COBRO_BASE IS NOT NULL;
  DELETE FROM COBRO_BASE WHERE CODRECAUDACION = :ICODRECAUDACION;
  V_COBROS = ROW_COUNT;
  IF (V_COBROS > 0 OR ROUND(V_COBRADO * 100, 0) <> 0) THEN
    INSERT INTO COBRO_BASE_MVTO (CODCOBROBASE_MVTO, CODRECAUDACION, TIPOMVTO, FECHAMVTO, EUROIMPORTE)
      VALUES (GEN_ID(GEN_COBRO_BASE_MVTO, 1), :ICODRECAUDACION, 'AN', CURRENT_TIMESTAMP, -:V_COBRADO);

  IF (V_REMESA IS NOT NULL AND EXISTS (SELECT 1 FROM REMESAS_BANCARIAS
                                       WHERE CODIGO = :V_REMESA AND APLICADO_DOMI = 'S')) THEN
    V_REMESA = NULL;
  UPDATE VOLUNTA SET AEUROIMPORTE = 0, CODREMESA_BANCARIA = :V_REMESA WHERE CODRECAUDACION = :ICODRECAUDACION;
END^

SET TERM ; ^
