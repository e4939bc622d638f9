-- How the journal is read: the indexes behind the journal window, the ledger and the entry
-- counter, and the walk over the accounts the journal's lines use.

-- The journal window lists its lines in entry and line order straight from an index, which also
-- finds an entry's lines (so the index on the entry number alone goes: one index less to keep up
-- when lines are written or renumbered). The highest entry number is read from the descending
-- index of script 063.
CREATE INDEX IX_DIARIO_ASIENTO_CODIGO ON DIARIO (ASIENTO, CODIGO);
DROP INDEX IX_DIARIO_ASIENTO;

-- The other years' journal is searched by date as well.
CREATE INDEX IX_DIARIOH_FECHA ON DIARIO_HISTORICO (FECHA);

SET TERM ^ ;

-- Every account code the lines of DIARIO use on either side, once each, in code order, from DESDE
-- to HASTA (null: that end open). Codes the chart lacks are listed too. It walks the two account
-- indexes from one code to the next, so it costs a few index reads per account, not a read of
-- every line.
CREATE PROCEDURE CUENTAS_DIARIO (DESDE VARCHAR(11), HASTA VARCHAR(11)) RETURNS (CUENTA VARCHAR(11)) AS
DECLARE VARIABLE V_DEBE VARCHAR(11);
DECLARE VARIABLE V_HABER VARCHAR(11);
BEGIN
  V_DEBE = NULL;
  V_HABER = NULL;
  SELECT MIN(CUENTA_DEBE) FROM DIARIO WHERE CUENTA_DEBE >= COALESCE(:DESDE, '') INTO :V_DEBE;
  SELECT MIN(CUENTA_HABER) FROM DIARIO WHERE CUENTA_HABER >= COALESCE(:DESDE, '') INTO :V_HABER;
  WHILE (V_DEBE IS NOT NULL OR V_HABER IS NOT NULL) DO
  BEGIN
    IF (V_HABER IS NULL OR (V_DEBE IS NOT NULL AND V_DEBE <= V_HABER)) THEN
      CUENTA = V_DEBE;
    ELSE
      CUENTA = V_HABER;
    IF (HASTA IS NOT NULL AND CUENTA > HASTA) THEN EXIT;
    -- The lone dash is an account box left empty, not an account.
    IF (TRIM(CUENTA) NOT IN ('', '-')) THEN SUSPEND;
    -- The next code is sought from the first text above this one (the code and '!'), so that the
    -- index is entered past every line of this account instead of walking through them.
    IF (V_DEBE = CUENTA) THEN
    BEGIN
      V_DEBE = NULL;
      SELECT MIN(CUENTA_DEBE) FROM DIARIO WHERE CUENTA_DEBE >= :CUENTA || '!' INTO :V_DEBE;
    END
    IF (V_HABER = CUENTA) THEN
    BEGIN
      V_HABER = NULL;
      SELECT MIN(CUENTA_HABER) FROM DIARIO WHERE CUENTA_HABER >= :CUENTA || '!' INTO :V_HABER;
    END
  END
END^

SET TERM ; ^
