<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>About Tavo-MOTION Vima-Q GUI</source>
        <translation>Tavo-MOTION Vima-Q GUI 정보</translation>
    </message>
    <message>
        <source>Vima-Q GUI Version : </source>
        <translation>Vima-Q GUI 버전 : </translation>
    </message>
    <message>
        <source>Supported firmware version :</source>
        <translation>지원 펌웨어 버전 :</translation>
    </message>
    <message>
        <source>1) Tavo-SERVO Vima-Q-ST : V06 ~
2) Tavo-SERVO Vima-Q-ALL : V06 ~
3) Tavo-SERVO Vima-Q-ALL ABS : V06 ~
4) Tavo-SERVO Vima-Q-MINI : V06 ~
5) Tavo-STEP Vima-Q-ST : V06 ~
6) Tavo-STEP Vima-Q-ALL : V06 ~
7) Tavo-STEP Vima-Q-MINI : V06 ~
8) Tavo-Relaxis : V06 ~</source>
        <translation>1) Tavo-SERVO Vima-Q-ST : V06 ~
2) Tavo-SERVO Vima-Q-ALL : V06 ~
3) Tavo-SERVO Vima-Q-ALL ABS : V06 ~
4) Tavo-SERVO Vima-Q-MINI : V06 ~
5) Tavo-STEP Vima-Q-ST : V06 ~
6) Tavo-STEP Vima-Q-ALL : V06 ~
7) Tavo-STEP Vima-Q-MINI : V06 ~
8) Tavo-Relaxis : V06 ~</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>확인</translation>
    </message>
</context>
<context>
    <name>CChildFrame</name>
    <message>
        <source>Board List</source>
        <translation>보드 목록</translation>
    </message>
    <message>
        <source>Parameter List</source>
        <translation>파라미터 목록</translation>
    </message>
    <message>
        <source>Axis Parameter</source>
        <translation>축 파라미터</translation>
    </message>
    <message>
        <source>Motion Test</source>
        <translation>모션 테스트</translation>
    </message>
    <message>
        <source>Repeat Test</source>
        <translation>반복 테스트</translation>
    </message>
    <message>
        <source>I/O Monitoring</source>
        <translation>I/O 모니터링</translation>
    </message>
    <message>
        <source>I/O Setting</source>
        <translation>I/O 설정</translation>
    </message>
    <message>
        <source>Position Table</source>
        <translation>위치 테이블</translation>
    </message>
</context>
<context>
    <name>CDlgConnect</name>
    <message>
        <source>Connect to Tavo-MOTION VimaQ</source>
        <translation>Tavo-MOTION VimaQ에 연결</translation>
    </message>
    <message>
        <source>Communication Port</source>
        <translation>통신 포트</translation>
    </message>
    <message>
        <source>Port No.</source>
        <translation>포트 번호</translation>
    </message>
    <message>
        <source>Baudrate</source>
        <translation>통신 속도</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>연결</translation>
    </message>
    <message>
        <source>For Windows 2k, XP</source>
        <translation>Windows 2k, XP용</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>Tavo-MOTION Vima-Q GUI Program</source>
        <translation>Tavo-MOTION Vima-Q GUI 프로그램</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>파일(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>보기(&amp;V)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>도움말(&amp;H)</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>도구 모음</translation>
    </message>
    <message>
        <source>&amp;Connect</source>
        <translation>연결(&amp;C)</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>연결</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>끝내기(&amp;X)</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>끝내기</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>도구 모음(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>상태 표시줄(&amp;S)</translation>
    </message>
    <message>
        <source>Status Bar</source>
        <translation>상태 표시줄</translation>
    </message>
    <message>
        <source>&amp;Command Bar</source>
        <translation>명령 표시줄(&amp;C)</translation>
    </message>
    <message>
        <source>Show or hide the command bar</source>
        <translation>명령 표시줄을 표시하거나 숨깁니다</translation>
    </message>
    <message>
        <source>Toggle CommandBar</source>
        <translation>명령 표시줄 전환</translation>
    </message>
    <message>
        <source>&amp;About Vima-Q GUI...</source>
        <translation>Vima-Q GUI 정보(&amp;A)...</translation>
    </message>
    <message>
        <source>About Vima-Q GUI...</source>
        <translation>Vima-Q GUI 정보...</translation>
    </message>
    <message>
        <source>Check for Update</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>Board List</source>
        <translation>보드 목록</translation>
    </message>
    <message>
        <source>Show the Board List windows.</source>
        <translation>보드 목록 창을 표시합니다.</translation>
    </message>
    <message>
        <source>Show Board List</source>
        <translation>보드 목록 보기</translation>
    </message>
    <message>
        <source>Parameter List</source>
        <translation>파라미터 목록</translation>
    </message>
    <message>
        <source>Show the Parameter List window.</source>
        <translation>파라미터 목록 창을 표시합니다.</translation>
    </message>
    <message>
        <source>Show Parameter List</source>
        <translation>파라미터 목록 보기</translation>
    </message>
    <message>
        <source>Axis Parameter</source>
        <translation>축 파라미터</translation>
    </message>
    <message>
        <source>Show the Axis Parameter window.</source>
        <translation>축 파라미터 창을 표시합니다.</translation>
    </message>
    <message>
        <source>Show Axis Parameter</source>
        <translation>축 파라미터 보기</translation>
    </message>
    <message>
        <source>I/O Monitor</source>
        <translation>I/O 모니터</translation>
    </message>
    <message>
        <source>Show the I/O Monitor window.</source>
        <translation>I/O 모니터 창을 표시합니다.</translation>
    </message>
    <message>
        <source>Show I/O Monitor</source>
        <translation>I/O 모니터 보기</translation>
    </message>
    <message>
        <source>I/O Setting</source>
        <translation>I/O 설정</translation>
    </message>
    <message>
        <source>Show the I/O Setting window.</source>
        <translation>I/O 설정 창을 표시합니다.</translation>
    </message>
    <message>
        <source>Show I/O Setting</source>
        <translation>I/O 설정 보기</translation>
    </message>
    <message>
        <source>Motion Test</source>
        <translation>모션 테스트</translation>
    </message>
    <message>
        <source>Show the Motion Test window.</source>
        <translation>모션 테스트 창을 표시합니다.</translation>
    </message>
    <message>
        <source>Show Motion Test</source>
        <translation>모션 테스트 보기</translation>
    </message>
    <message>
        <source>Position Table</source>
        <translation>위치 테이블</translation>
    </message>
    <message>
        <source>Show the Position Table window.</source>
        <translation>위치 테이블 창을 표시합니다.</translation>
    </message>
    <message>
        <source>Show Position Table</source>
        <translation>위치 테이블 보기</translation>
    </message>
</context>
<context>
    <name>CMessageBar</name>
    <message>
        <source>Command Message</source>
        <translation>명령 메시지</translation>
    </message>
</context>
<context>
    <name>CProgressDlg</name>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>CViewBoardList</name>
    <message>
        <source>Controller List</source>
        <translation>컨트롤러 목록</translation>
    </message>
    <message>
        <source>Parameter</source>
        <translation>파라미터</translation>
    </message>
    <message>
        <source>Parameter List</source>
        <translation>파라미터 목록</translation>
    </message>
    <message>
        <source>Axis Parameter</source>
        <translation>축 파라미터</translation>
    </message>
    <message>
        <source>I/O</source>
        <translation>입출력</translation>
    </message>
    <message>
        <source>I/O Monitor</source>
        <translation>I/O 모니터</translation>
    </message>
    <message>
        <source>I/O Setting</source>
        <translation>I/O 설정</translation>
    </message>
    <message>
        <source>Motion</source>
        <translation>모션</translation>
    </message>
    <message>
        <source>Motion Test</source>
        <translation>모션 테스트</translation>
    </message>
    <message>
        <source>Repeat Test</source>
        <translation>반복 테스트</translation>
    </message>
    <message>
        <source>Position Table</source>
        <translation>위치 테이블</translation>
    </message>
</context>
<context>
    <name>tavo::CAboutDlg</name>
    <message>
        <source>Vima-Q GUI Version : %1 (rev.%2)</source>
        <translation>Vima-Q GUI 버전 : %1 (rev.%2)</translation>
    </message>
</context>
<context>
    <name>tavo::CCommandErrorTexts</name>
    <message>
        <source>Communication Error</source>
        <translation>통신 오류</translation>
    </message>
    <message>
        <source>Command Execution Failure</source>
        <translation>명령 실행 실패</translation>
    </message>
    <message>
        <source>Wrong Command</source>
        <translation>잘못된 명령</translation>
    </message>
    <message>
        <source>Unknown Error</source>
        <translation>알 수 없는 오류</translation>
    </message>
    <message>
        <source>Wrong port number is inputted.</source>
        <translation>잘못된 포트 번호가 입력되었습니다.</translation>
    </message>
    <message>
        <source>Wrong slave number is inputted.</source>
        <translation>잘못된 슬레이브 번호가 입력되었습니다.</translation>
    </message>
    <message>
        <source>The relevant drive is disconnected.</source>
        <translation>해당 드라이브의 연결이 끊어졌습니다.</translation>
    </message>
    <message>
        <source>Response delay occurs.</source>
        <translation>응답 지연이 발생했습니다.</translation>
    </message>
    <message>
        <source>The packet which received from drive is corrupted.</source>
        <translation>드라이브로부터 받은 패킷이 손상되었습니다.</translation>
    </message>
    <message>
        <source>Received packet is incorrect one.</source>
        <translation>받은 패킷이 올바르지 않습니다.</translation>
    </message>
    <message>
        <source>An error occurs while the motor accesses to the position table.</source>
        <translation>모터가 위치 테이블에 접근하는 중 오류가 발생했습니다.</translation>
    </message>
    <message>
        <source>The drive cannot recognize the command.</source>
        <translation>드라이브가 명령을 인식할 수 없습니다.</translation>
    </message>
    <message>
        <source>Input data is out of the range.</source>
        <translation>입력 데이터가 범위를 벗어났습니다.</translation>
    </message>
    <message>
        <source>Running command failure. Refer to communication function manual.</source>
        <translation>명령 실행에 실패했습니다. 통신 함수 설명서를 참고하십시오.</translation>
    </message>
    <message>
        <source>An alarm has occurred.</source>
        <translation>알람이 발생했습니다.</translation>
    </message>
    <message>
        <source>The Motor is under Emergency Stop.</source>
        <translation>모터가 비상 정지 상태입니다.</translation>
    </message>
    <message>
        <source>The Servo-On signal is assigned at external input.</source>
        <translation>서보 온 신호가 외부 입력에 할당되어 있습니다.</translation>
    </message>
    <message>
        <source>An error is occured while checking CRC of the packet which drive received.</source>
        <translation>드라이브가 받은 패킷의 CRC를 검사하는 중 오류가 발생했습니다.</translation>
    </message>
    <message>
        <source>The drive may have carried the command out: check its state before you send it again.</source>
        <translation>드라이브가 명령을 이미 실행했을 수 있습니다. 다시 보내기 전에 드라이브의 상태를 확인하십시오.</translation>
    </message>
    <message>
        <source>The command is failed.

   Command : %1

   Return code : %2 [0x%3]</source>
        <translation>명령이 실패했습니다.

   명령 : %1

   반환 코드 : %2 [0x%3]</translation>
    </message>
    <message>
        <source>The command returned an error.

   Command : %1

   Return code : %2 [0x%3]</source>
        <translation>명령이 오류를 반환했습니다.

   명령 : %1

   반환 코드 : %2 [0x%3]</translation>
    </message>
    <message>
        <source>The command returned an error.

   Command : %1

   Return code : [0x%2]</source>
        <translation>명령이 오류를 반환했습니다.

   명령 : %1

   반환 코드 : [0x%2]</translation>
    </message>
</context>
<context>
    <name>tavo::CDlgConnect</name>
    <message>
        <source>Reconnect automatically</source>
        <translation>자동으로 다시 연결</translation>
    </message>
    <message>
        <source>A lost line is looked for again; the drive windows stay open meanwhile.</source>
        <translation>끊어진 회선을 다시 찾습니다. 그동안 드라이브 창은 열린 채로 있습니다.</translation>
    </message>
    <message>
        <source>File Ver. %1 (rev.%2)</source>
        <translation>파일 버전 %1 (rev.%2)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>오류</translation>
    </message>
    <message>
        <source>Connection failed.
Communication Converter was NOT found.</source>
        <translation>연결에 실패했습니다.
통신 변환기를 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>No drive of Tavo-MOTION Vima-Q product was found.</source>
        <translation>Tavo-MOTION Vima-Q 제품의 드라이브를 찾을 수 없습니다.</translation>
    </message>
    <message>
        <source>Scanning slave %1/%2…</source>
        <translation>슬레이브 검색 중 %1/%2…</translation>
    </message>
    <message>
      <source>SlaveNo : %1	Not supported firmware type</source>
      <translation>슬레이브 번호 : %1	지원하지 않는 펌웨어 종류</translation>
    </message>
    <message>
      <source>SlaveNo : %1	Not supported firmware version [%2]</source>
      <translation>슬레이브 번호 : %1	지원하지 않는 펌웨어 버전 [%2]</translation>
    </message>
    <message>
      <source>SlaveNo : %1	Not supported drive model [%2]</source>
      <translation>슬레이브 번호 : %1	지원하지 않는 드라이브 모델 [%2]</translation>
    </message>
</context>
<context>
    <name>tavo::CChildFrame</name>
    <message>
        <source>Drive offline since %1</source>
        <translation>%1부터 드라이브 오프라인</translation>
    </message>
    <message>
        <source>Line lost — reconnecting…</source>
        <translation>회선 끊김 — 다시 연결하는 중…</translation>
    </message>
</context>
<context>
    <name>tavo::CMainFrame</name>
    <message>
        <source>Compare with backup...</source>
        <translation>백업과 비교...</translation>
    </message>
    <message>
        <source>%1: the running test ended with the drive and does not resume.</source>
        <translation>%1: 실행 중이던 테스트가 드라이브와 함께 끝났으며 다시 시작하지 않습니다.</translation>
    </message>
    <message>
        <source>Drive %1 does not answer: offline since %2.</source>
        <translation>드라이브 %1이(가) 응답하지 않습니다: %2부터 오프라인.</translation>
    </message>
    <message>
        <source>Drive %1 answers again.</source>
        <translation>드라이브 %1이(가) 다시 응답합니다.</translation>
    </message>
    <message>
        <source>%1: the running test ended with the line and does not resume.</source>
        <translation>%1: 실행 중이던 테스트가 회선과 함께 끝났으며 다시 시작하지 않습니다.</translation>
    </message>
    <message>
        <source>Line lost — reconnecting…</source>
        <translation>회선 끊김 — 다시 연결하는 중…</translation>
    </message>
    <message>
        <source>Reconnecting: attempt %1</source>
        <translation>다시 연결하는 중: %1번째 시도</translation>
    </message>
    <message>
        <source>The converter is back as COM%1.</source>
        <translation>컨버터가 COM%1(으)로 다시 연결되었습니다.</translation>
    </message>
    <message>
        <source>Line back after %1 s</source>
        <translation>%1초 후 회선이 복구되었습니다</translation>
    </message>
    <message>
        <source>%1 closed: slave %2 is a %3 now, not the %4 it showed.</source>
        <translation>%1 닫힘: 슬레이브 %2은(는) 이제 %3이며, 창에 표시하던 %4이(가) 아닙니다.</translation>
    </message>
    <message>
        <source>%1 closed: slave %2 (%3) is not on the line any more.</source>
        <translation>%1 닫힘: 슬레이브 %2(%3)이(가) 더 이상 회선에 없습니다.</translation>
    </message>
    <message>
        <source>the I/O map</source>
        <translation>I/O 맵</translation>
    </message>
    <message>
        <source>the position table</source>
        <translation>포지션 테이블</translation>
    </message>
    <message>
        <source>Drive restarted</source>
        <translation>드라이브 재시작됨</translation>
    </message>
    <message>
        <source>Drive %1 restarted: %2 changes not saved to ROM are lost (%3).</source>
        <translation>드라이브 %1이(가) 재시작되었습니다: ROM에 저장되지 않은 변경 %2개가 사라졌습니다 (%3).</translation>
    </message>
    <message>
        <source>Write them again</source>
        <translation>다시 쓰기</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>버리기</translation>
    </message>
    <message>
        <source>Drive %1: %2 of %3 changes written again, not saved to ROM.</source>
        <translation>드라이브 %1: 변경 %3개 중 %2개를 다시 썼습니다. ROM에는 저장되지 않았습니다.</translation>
    </message>
    <message>
        <source>input pin %1</source>
        <translation>입력 핀 %1</translation>
    </message>
    <message>
        <source>output pin %1</source>
        <translation>출력 핀 %1</translation>
    </message>
    <message>
        <source>table item %1</source>
        <translation>테이블 항목 %1</translation>
    </message>
    <message>
        <source>Drive %1 answers with damaged frames.</source>
        <translation>드라이브 %1이(가) 손상된 프레임으로 응답합니다.</translation>
    </message>
    <message>
        <source>Tavo-MOTION Vima-Q GUI Program</source>
        <translation>Tavo-MOTION Vima-Q GUI 프로그램</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>준비</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>CAP</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation>SCRL</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>오류</translation>
    </message>
    <message>
        <source>Serial communication was disconnected.</source>
        <translation>시리얼 통신 연결이 끊어졌습니다.</translation>
    </message>
    <message>
        <source>Stop all</source>
        <translation>모두 정지</translation>
    </message>
    <message>
        <source>Stop every drive of the line (Shift+Esc)</source>
        <translation>라인의 모든 드라이브 정지 (Shift+Esc)</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>창(&amp;W)</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>계단식 배열(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>바둑판식 배열(&amp;T)</translation>
    </message>
    <message>
        <source>Slave %1 (%2)</source>
        <translation>슬레이브 %1 (%2)</translation>
    </message>
    <message>
        <source>Disconnect</source>
        <translation>연결 끊기</translation>
    </message>
    <message>
        <source>These drives hold changes not saved to ROM:
%1

Disconnect anyway?</source>
        <translation>다음 드라이브에 ROM에 저장되지 않은 변경이 있습니다:
%1

그래도 연결을 끊으시겠습니까?</translation>
    </message>
</context>
<context>
    <name>tavo::CProgressDlg</name>
    <message>
        <source>Loading...</source>
        <translation>읽는 중...</translation>
    </message>
    <message>
        <source>Loading I/O Mapping Data..</source>
        <translation>I/O 매핑 데이터를 읽는 중..</translation>
    </message>
    <message>
        <source>Loading Parameters..</source>
        <translation>파라미터를 읽는 중..</translation>
    </message>
    <message>
        <source>Loading Position Table Data..</source>
        <translation>위치 테이블 데이터를 읽는 중..</translation>
    </message>
</context>
<context>
    <name>tavo::CViewBoardList</name>
    <message>
        <source>offline since %1</source>
        <translation>%1부터 오프라인</translation>
    </message>
    <message>
        <source>%1
Round trip %2 ms; every answer may take %3 ms longer.</source>
        <translation>%1
왕복 시간 %2 ms; 모든 응답에 %3 ms 더 기다립니다.</translation>
    </message>
    <message>
        <source>Port %1</source>
        <translation>포트 %1</translation>
    </message>
    <message>
        <source>Slave %1</source>
        <translation>슬레이브 %1</translation>
    </message>
    <message>
        <source>Device List</source>
        <translation>장치 목록</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>형식</translation>
    </message>
    <message>
        <source>Motor</source>
        <translation>모터</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Baudrate : %1</source>
        <translation>통신 속도 : %1</translation>
    </message>
    <message>
        <source>Ver : %1</source>
        <translation>버전 : %1</translation>
    </message>
</context>
<context>
    <name>tavo::CWindowKind</name>
    <message>
        <source>This window is not available yet.</source>
        <translation>이 창은 아직 사용할 수 없습니다.</translation>
    </message>
</context>
<context>
    <name>tavo::CSlaveSelector</name>
    <message>
        <source>Slave No</source>
        <translation>슬레이브 번호</translation>
    </message>
</context>
<context>
    <name>tavo::CDriveView</name>
    <message>
      <source>Loading Position Table Data</source>
      <translation>위치 테이블 데이터 불러오는 중</translation>
    </message>
    <message>
      <source>Failed to read file.</source>
      <translation>파일을 읽지 못했습니다.</translation>
    </message>
    <message>
      <source>Failed to load file.</source>
      <translation>파일을 불러오지 못했습니다.</translation>
    </message>
    <message>
      <source>Saving to file is done.</source>
      <translation>파일 저장이 완료되었습니다.</translation>
    </message>
    <message>
      <source>Failed to save data to file.</source>
      <translation>데이터를 파일로 저장하지 못했습니다.</translation>
    </message>
    <message>
      <source>Failed to save to file.</source>
      <translation>파일에 저장하지 못했습니다.</translation>
    </message>
    <message>
      <source>The file was not saved by %1 (or by an older version): it could not be checked whole before it was sent.</source>
      <translation>이 파일은 %1(또는 그 이전 버전)로 저장된 것이 아니어서, 보내기 전에 파일 전체를 검사할 수 없었습니다.</translation>
    </message>
    <message>
      <source>The file names no model; this drive is %1.</source>
      <translation>파일에 모델이 적혀 있지 않습니다. 이 드라이브는 %1입니다.</translation>
    </message>
    <message>
      <source>The file is for %1; this drive is %2.</source>
      <translation>파일은 %1용이고, 이 드라이브는 %2입니다.</translation>
    </message>
    <message>
        <source>Loading Parameters</source>
        <translation>파라미터 읽는 중</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>읽는 중...</translation>
    </message>
    <message>
        <source>The drive&apos;s parameters could not be read.
The window shows no values until they are read.</source>
        <translation>드라이브의 파라미터를 읽지 못했습니다.
파라미터를 읽을 때까지 창에 값을 표시하지 않습니다.</translation>
    </message>
</context>
  <context>
    <name>CViewParamList</name>
    <message>
      <source>Parameters</source>
      <translation>파라미터</translation>
    </message>
    <message>
      <source>Set to DEFAULT</source>
      <translation>기본값으로 설정</translation>
    </message>
    <message>
      <source>Load ROM</source>
      <translation>ROM 불러오기</translation>
    </message>
    <message>
      <source>Save to ROM</source>
      <translation>ROM에 저장</translation>
    </message>
    <message>
      <source>Load File</source>
      <translation>파일 불러오기</translation>
    </message>
    <message>
      <source>Save to File</source>
      <translation>파일로 저장</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewParamList</name>
    <message>
      <source>No.</source>
      <translation>번호</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>이름</translation>
    </message>
    <message>
      <source>Unit</source>
      <translation>단위</translation>
    </message>
    <message>
      <source>Field</source>
      <translation>범위</translation>
    </message>
    <message>
      <source>Default</source>
      <translation>기본값</translation>
    </message>
    <message>
      <source>Value</source>
      <translation>값</translation>
    </message>
    <message>
      <source>Comment</source>
      <translation>설명</translation>
    </message>
    <message>
      <source>Set to default value</source>
      <translation>기본값으로 설정</translation>
    </message>
    <message>
      <source>Do you really want to set parameters to default value?</source>
      <translation>정말로 파라미터를 기본값으로 설정하시겠습니까?</translation>
    </message>
    <message>
      <source>Failed to set parameters to default value.</source>
      <translation>파라미터를 기본값으로 설정하지 못했습니다.</translation>
    </message>
    <message>
      <source>Load Parameters from ROM</source>
      <translation>ROM에서 파라미터 불러오기</translation>
    </message>
    <message>
      <source>Do you really want to load saved data?</source>
      <translation>정말로 저장된 데이터를 불러오시겠습니까?</translation>
    </message>
    <message>
      <source>Failed to load data.</source>
      <translation>데이터를 불러오지 못했습니다.</translation>
    </message>
    <message>
      <source>Save Parameters to ROM</source>
      <translation>ROM에 파라미터 저장</translation>
    </message>
    <message>
      <source>Do you really want to save it?</source>
      <translation>정말로 저장하시겠습니까?</translation>
    </message>
    <message>
      <source>Saving is done.</source>
      <translation>저장이 완료되었습니다.</translation>
    </message>
    <message>
      <source>Failed to save data.</source>
      <translation>데이터를 저장하지 못했습니다.</translation>
    </message>
    <message>
      <source>Load Parameters from file</source>
      <translation>파일에서 파라미터 불러오기</translation>
    </message>
    <message>
      <source>Failed to read file.</source>
      <translation>파일을 읽지 못했습니다.</translation>
    </message>
    <message>
      <source>It is NOT a paramerer file or not a supported one.
Please check it again.</source>
      <translation>파라미터 파일이 아니거나 지원하지 않는 파일입니다.
다시 확인해 주십시오.</translation>
    </message>
    <message>
      <source>Save parameters to file</source>
      <translation>파일로 파라미터 저장</translation>
    </message>
    <message>
      <source>Saving to file is done.</source>
      <translation>파일 저장이 완료되었습니다.</translation>
    </message>
    <message>
      <source>Failed to save data to file.</source>
      <translation>데이터를 파일로 저장하지 못했습니다.</translation>
    </message>
    <message>
      <source>Saved the drives on slaves %1 into the folder %2.</source>
      <translation>슬레이브 %1의 드라이브를 폴더 %2에 저장했습니다.</translation>
    </message>
    <message>
      <source>Drive %1 of %2: slave %3</source>
      <translation>드라이브 %1/%2: 슬레이브 %3</translation>
    </message>
    <message>
      <source>Low Active</source>
      <translation>로우 액티브</translation>
    </message>
    <message>
      <source>High Active</source>
      <translation>하이 액티브</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>Plus &amp; Minus</source>
      <translation>플러스 및 마이너스</translation>
    </message>
    <message>
      <source>Plus Only</source>
      <translation>플러스만</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Z Origin</source>
      <translation>Z 원점</translation>
    </message>
    <message>
      <source>Limit Origin</source>
      <translation>리밋 원점</translation>
    </message>
    <message>
      <source>Torque Origin</source>
      <translation>토크 원점</translation>
    </message>
    <message>
      <source>Torque Z Origin</source>
      <translation>토크 Z 원점</translation>
    </message>
    <message>
      <source>Set Origin</source>
      <translation>원점 설정</translation>
    </message>
    <message>
      <source>No Encoder</source>
      <translation>엔코더 없음</translation>
    </message>
    <message>
      <source>By 1</source>
      <translation>1체배</translation>
    </message>
    <message>
      <source>By 2</source>
      <translation>2체배</translation>
    </message>
    <message>
      <source>By 4</source>
      <translation>4체배</translation>
    </message>
    <message>
      <source>1 pulse</source>
      <translation>1 펄스</translation>
    </message>
    <message>
      <source>2 pulse</source>
      <translation>2 펄스</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewAxisParam</name>
    <message>
      <source>Reading Parameter</source>
      <translation>파라미터 읽는 중</translation>
    </message>
    <message>
      <source>Inposition</source>
      <translation>인포지션</translation>
    </message>
    <message>
      <source>INP Value</source>
      <translation>INP 값</translation>
    </message>
    <message>
      <source>Pos Tracking Limit</source>
      <translation>위치 추종 한계</translation>
    </message>
    <message>
      <source>Motor Direction</source>
      <translation>모터 방향</translation>
    </message>
    <message>
      <source>CW</source>
      <translation>CW</translation>
    </message>
    <message>
      <source>CCW</source>
      <translation>CCW</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Origin Direction</source>
      <translation>원점 방향</translation>
    </message>
    <message>
      <source>Origin Offset</source>
      <translation>원점 오프셋</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Origin Position Set</source>
      <translation>원점 위치 설정</translation>
    </message>
    <message>
      <source>H/W Limit Stop Mode</source>
      <translation>H/W 리밋 정지 방식</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>S/W +Limit Value</source>
      <translation>S/W +리밋 값</translation>
    </message>
    <message>
      <source>S/W -Limit Value</source>
      <translation>S/W -리밋 값</translation>
    </message>
    <message>
      <source>Speed Override</source>
      <translation>속도 오버라이드</translation>
    </message>
    <message>
      <source>Max Speed Ratio</source>
      <translation>최대 속도 비율</translation>
    </message>
    <message>
      <source>%</source>
      <translation>%</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewAxisParam2</name>
    <message>
      <source>Run/Stop Signal Logic</source>
      <translation>운전/정지 신호 논리</translation>
    </message>
    <message>
      <source>Low Active</source>
      <translation>로우 액티브</translation>
    </message>
    <message>
      <source>High Active</source>
      <translation>하이 액티브</translation>
    </message>
    <message>
      <source>Motor Direction</source>
      <translation>모터 방향</translation>
    </message>
    <message>
      <source>CW</source>
      <translation>CW</translation>
    </message>
    <message>
      <source>CCW</source>
      <translation>CCW</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Origin Direction</source>
      <translation>원점 방향</translation>
    </message>
    <message>
      <source>Origin Offset</source>
      <translation>원점 오프셋</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Origin Position Set</source>
      <translation>원점 위치 설정</translation>
    </message>
    <message>
      <source>H/W Limit Stop Mode</source>
      <translation>H/W 리밋 정지 방식</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>S/W +Limit Value</source>
      <translation>S/W +리밋 값</translation>
    </message>
    <message>
      <source>S/W -Limit Value</source>
      <translation>S/W -리밋 값</translation>
    </message>
    <message>
      <source>Speed Override</source>
      <translation>속도 오버라이드</translation>
    </message>
    <message>
      <source>Max Speed Ratio</source>
      <translation>최대 속도 비율</translation>
    </message>
    <message>
      <source>%</source>
      <translation>%</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewAxisParam3</name>
    <message>
      <source>Encoder Direction</source>
      <translation>엔코더 방향</translation>
    </message>
    <message>
      <source>Pulse Type</source>
      <translation>펄스 방식</translation>
    </message>
    <message>
      <source>1 pulse</source>
      <translation>1 펄스</translation>
    </message>
    <message>
      <source>2 pulse</source>
      <translation>2 펄스</translation>
    </message>
    <message>
      <source>Encoder Multiply</source>
      <translation>엔코더 체배</translation>
    </message>
    <message>
      <source>x1</source>
      <translation>x1</translation>
    </message>
    <message>
      <source>x2</source>
      <translation>x2</translation>
    </message>
    <message>
      <source>x4</source>
      <translation>x4</translation>
    </message>
    <message>
      <source>Motor Direction</source>
      <translation>모터 방향</translation>
    </message>
    <message>
      <source>CW</source>
      <translation>CW</translation>
    </message>
    <message>
      <source>CCW</source>
      <translation>CCW</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Origin Direction</source>
      <translation>원점 방향</translation>
    </message>
    <message>
      <source>Origin Offset</source>
      <translation>원점 오프셋</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Origin Position Set</source>
      <translation>원점 위치 설정</translation>
    </message>
    <message>
      <source>H/W Limit Stop Mode</source>
      <translation>H/W 리밋 정지 방식</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>S/W +Limit Value</source>
      <translation>S/W +리밋 값</translation>
    </message>
    <message>
      <source>S/W -Limit Value</source>
      <translation>S/W -리밋 값</translation>
    </message>
    <message>
      <source>Speed Override</source>
      <translation>속도 오버라이드</translation>
    </message>
    <message>
      <source>Max Speed Ratio</source>
      <translation>최대 속도 비율</translation>
    </message>
    <message>
      <source>%</source>
      <translation>%</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CUnsavedStatus</name>
    <message>
      <source>Values written into a drive's RAM are lost at its next power cycle unless saved to ROM.</source>
      <translation>드라이브 RAM에 쓴 값은 ROM에 저장하지 않으면 다음 전원 재투입 때 사라집니다.</translation>
    </message>
    <message>
      <source>%1 drive(s) with changes not saved to ROM</source>
      <translation>ROM에 저장되지 않은 변경이 있는 드라이브 %1대</translation>
    </message>
  </context>
  <context>
    <name>CViewParamList</name>
    <message>
      <source>Filter: number, name or unit</source>
      <translation>필터: 번호, 이름 또는 단위</translation>
    </message>
    <message>
      <source>Compare...</source>
      <translation>비교...</translation>
    </message>
    <message>
      <source>Backup...</source>
      <translation>백업...</translation>
    </message>
    <message>
      <source>Restore...</source>
      <translation>복원...</translation>
    </message>
    <message>
      <source>Compare with backup...</source>
      <translation>백업과 비교...</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewParamList</name>
    <message>
      <source>Written to the drive, not saved to ROM</source>
      <translation>드라이브에 썼지만 ROM에 저장되지 않음</translation>
    </message>
    <message>
      <source>Differs from the default value</source>
      <translation>기본값과 다름</translation>
    </message>
    <message>
      <source>Backup...</source>
      <translation>백업...</translation>
    </message>
    <message>
      <source>Restore...</source>
      <translation>복원...</translation>
    </message>
    <message>
      <source>Backup of the line</source>
      <translation>라인 백업</translation>
    </message>
    <message>
      <source>Restore of the line</source>
      <translation>라인 복원</translation>
    </message>
    <message>
      <source>Slave %1 (%2): will be restored</source>
      <translation>슬레이브 %1 (%2): 복원합니다</translation>
    </message>
    <message>
      <source>Slave %1 (%2): refused: %3</source>
      <translation>슬레이브 %1 (%2): 거부됨: %3</translation>
    </message>
    <message>
      <source>Do you really want to restore the drives listed?</source>
      <translation>목록의 드라이브를 정말 복원하시겠습니까?</translation>
    </message>
    <message>
      <source>No drive of the backup can be restored.</source>
      <translation>백업의 어느 드라이브도 복원할 수 없습니다.</translation>
    </message>
    <message>
      <source>Slave %1: %2</source>
      <translation>슬레이브 %1: %2</translation>
    </message>
    <message>
      <source>Slave %1: cancelled</source>
      <translation>슬레이브 %1: 취소됨</translation>
    </message>
    <message>
      <source>nothing written (refused)</source>
      <translation>기록 안 함 (거부됨)</translation>
    </message>
    <message>
      <source>nothing written (not reached)</source>
      <translation>기록 안 함 (차례가 오지 않음)</translation>
    </message>
    <message>
      <source>saved to ROM</source>
      <translation>ROM에 저장됨</translation>
    </message>
    <message>
      <source>written</source>
      <translation>기록됨</translation>
    </message>
    <message>
      <source>partly written</source>
      <translation>일부 기록됨</translation>
    </message>
    <message>
      <source>not written</source>
      <translation>기록 안 됨</translation>
    </message>
    <message>
      <source>parameters</source>
      <translation>파라미터</translation>
    </message>
    <message>
      <source>I/O map</source>
      <translation>I/O 맵</translation>
    </message>
    <message>
      <source>position table</source>
      <translation>위치 테이블</translation>
    </message>
    <message>
      <source>%1: %2</source>
      <translation>%1: %2</translation>
    </message>
    <message>
      <source>Some values did not take on the drive.</source>
      <translation>일부 값이 드라이브에 적용되지 않았습니다.</translation>
    </message>
    <message>
      <source>Every value was written and read back.
Do you want to save it to ROM?</source>
      <translation>모든 값을 쓰고 다시 읽어 확인했습니다.
ROM에 저장하시겠습니까?</translation>
    </message>
  </context>
  <context>
    <name>tavo::CDlgDiffGrid</name>
    <message>
      <source>Write selected</source>
      <translation>선택 항목 쓰기</translation>
    </message>
    <message>
      <source>Export CSV...</source>
      <translation>CSV 내보내기...</translation>
    </message>
  </context>
  <context>
    <name>tavo::CDlgLineCheck</name>
    <message>
      <source>Compare with backup</source>
      <translation>백업과 비교</translation>
    </message>
    <message>
      <source>Compare with backup...</source>
      <translation>백업과 비교...</translation>
    </message>
    <message>
      <source>Backup: %1</source>
      <translation>백업: %1</translation>
    </message>
    <message>
      <source>Slave</source>
      <translation>슬레이브</translation>
    </message>
    <message>
      <source>What</source>
      <translation>항목</translation>
    </message>
    <message>
      <source>On the drive</source>
      <translation>드라이브 값</translation>
    </message>
    <message>
      <source>In the backup</source>
      <translation>백업 값</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>이름</translation>
    </message>
    <message>
      <source>Write selected</source>
      <translation>선택 항목 쓰기</translation>
    </message>
    <message>
      <source>Export CSV...</source>
      <translation>CSV 내보내기...</translation>
    </message>
    <message>
      <source>Failed to read file.</source>
      <translation>파일을 읽지 못했습니다.</translation>
    </message>
    <message>
      <source>Failed to load data.</source>
      <translation>데이터를 불러오지 못했습니다.</translation>
    </message>
    <message>
      <source>Failed to save data to file.</source>
      <translation>데이터를 파일로 저장하지 못했습니다.</translation>
    </message>
    <message>
      <source>The check is not whole.</source>
      <translation>비교를 끝까지 하지 못했습니다.</translation>
    </message>
    <message>
      <source>The line matches the backup.</source>
      <translation>라인이 백업과 일치합니다.</translation>
    </message>
    <message>
      <source>%1 difference(s).</source>
      <translation>차이 %1개.</translation>
    </message>
    <message>
      <source>%1 value(s) written and read back.</source>
      <translation>값 %1개를 쓰고 다시 읽어 확인했습니다.</translation>
    </message>
    <message>
      <source>Cancelled; what was written was read back.</source>
      <translation>취소되었습니다. 쓴 값은 다시 읽어 확인했습니다.</translation>
    </message>
    <message>
      <source>Some values did not take on the drive.</source>
      <translation>일부 값이 드라이브에 적용되지 않았습니다.</translation>
    </message>
    <message>
      <source>Slave %1</source>
      <translation>슬레이브 %1</translation>
    </message>
    <message>
      <source>Drive</source>
      <translation>드라이브</translation>
    </message>
    <message>
      <source>Model</source>
      <translation>모델</translation>
    </message>
    <message>
      <source>Parameter %1</source>
      <translation>파라미터 %1</translation>
    </message>
    <message>
      <source>Parameter %1, not saved to ROM</source>
      <translation>파라미터 %1, ROM에 저장되지 않음</translation>
    </message>
    <message>
      <source>Parameter %1, saved to ROM</source>
      <translation>파라미터 %1, ROM에 저장됨</translation>
    </message>
    <message>
      <source>Parameter %1 in ROM</source>
      <translation>ROM의 파라미터 %1</translation>
    </message>
    <message>
      <source>Input pin %1</source>
      <translation>입력 핀 %1</translation>
    </message>
    <message>
      <source>Output pin %1</source>
      <translation>출력 핀 %1</translation>
    </message>
    <message>
      <source>Table item %1</source>
      <translation>테이블 항목 %1</translation>
    </message>
    <message>
      <source>none</source>
      <translation>없음</translation>
    </message>
    <message>
      <source>empty</source>
      <translation>비어 있음</translation>
    </message>
    <message>
      <source>logic %1, level %2</source>
      <translation>로직 %1, 레벨 %2</translation>
    </message>
    <message>
      <source>level %1</source>
      <translation>레벨 %1</translation>
    </message>
  </context>
  <context>
    <name>tavo::CDlgParamCompare</name>
    <message>
      <source>Compare Parameters</source>
      <translation>파라미터 비교</translation>
    </message>
    <message>
      <source>Compare with:</source>
      <translation>비교 대상:</translation>
    </message>
    <message>
      <source>(choose)</source>
      <translation>(선택)</translation>
    </message>
    <message>
      <source>Parameter file...</source>
      <translation>파라미터 파일...</translation>
    </message>
    <message>
      <source>Default values</source>
      <translation>기본값</translation>
    </message>
    <message>
      <source>Slave %1</source>
      <translation>슬레이브 %1</translation>
    </message>
    <message>
      <source>No.</source>
      <translation>번호</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>이름</translation>
    </message>
    <message>
      <source>This drive</source>
      <translation>이 드라이브</translation>
    </message>
    <message>
      <source>The other</source>
      <translation>비교 대상</translation>
    </message>
    <message>
      <source>Default</source>
      <translation>기본값</translation>
    </message>
    <message>
      <source>Write selected</source>
      <translation>선택 항목 쓰기</translation>
    </message>
    <message>
      <source>Export CSV...</source>
      <translation>CSV 내보내기...</translation>
    </message>
    <message>
      <source>Failed to read file.</source>
      <translation>파일을 읽지 못했습니다.</translation>
    </message>
    <message>
      <source>Failed to load data.</source>
      <translation>데이터를 불러오지 못했습니다.</translation>
    </message>
    <message>
      <source>Choose what to compare this drive with.</source>
      <translation>이 드라이브와 비교할 대상을 선택하십시오.</translation>
    </message>
    <message>
      <source>No parameter differs.</source>
      <translation>다른 파라미터가 없습니다.</translation>
    </message>
    <message>
      <source>%1 parameter(s) differ.</source>
      <translation>파라미터 %1개가 다릅니다.</translation>
    </message>
    <message>
      <source>%1 value(s) written and read back.</source>
      <translation>값 %1개를 쓰고 다시 읽어 확인했습니다.</translation>
    </message>
    <message>
      <source>Cancelled; what was written was read back.</source>
      <translation>취소되었습니다. 쓴 값은 다시 읽어 확인했습니다.</translation>
    </message>
    <message>
      <source>Some values did not take on the drive.</source>
      <translation>일부 값이 드라이브에 적용되지 않았습니다.</translation>
    </message>
    <message>
      <source>Failed to save data to file.</source>
      <translation>데이터를 파일로 저장하지 못했습니다.</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewPosTable</name>
    <message>
      <source>No.</source>
      <translation>번호</translation>
    </message>
    <message>
      <source>CMD</source>
      <translation>명령</translation>
    </message>
    <message>
      <source>Position</source>
      <translation>위치</translation>
    </message>
    <message>
      <source>Low Spd</source>
      <translation>저속</translation>
    </message>
    <message>
      <source>High Spd</source>
      <translation>고속</translation>
    </message>
    <message>
      <source>Accel</source>
      <translation>가속</translation>
    </message>
    <message>
      <source>Decel</source>
      <translation>감속</translation>
    </message>
    <message>
      <source>Wait Time</source>
      <translation>대기 시간</translation>
    </message>
    <message>
      <source>Continuous</source>
      <translation>연속</translation>
    </message>
    <message>
      <source>JP Table No.</source>
      <translation>점프 테이블 번호</translation>
    </message>
    <message>
      <source>JPT 0</source>
      <translation>JPT 0</translation>
    </message>
    <message>
      <source>JPT 1</source>
      <translation>JPT 1</translation>
    </message>
    <message>
      <source>JPT 2</source>
      <translation>JPT 2</translation>
    </message>
    <message>
      <source>Loop Count</source>
      <translation>반복 횟수</translation>
    </message>
    <message>
      <source>Loop JP Table No.</source>
      <translation>반복 점프 테이블 번호</translation>
    </message>
    <message>
      <source>PT Set</source>
      <translation>PT 설정</translation>
    </message>
    <message>
      <source>Loop Count Clear</source>
      <translation>반복 횟수 초기화</translation>
    </message>
    <message>
      <source>Check Inpos</source>
      <translation>인포지션 확인</translation>
    </message>
    <message>
      <source>Trigger Pos</source>
      <translation>트리거 위치</translation>
    </message>
    <message>
      <source>Trigger Time</source>
      <translation>트리거 시간</translation>
    </message>
    <message>
      <source>Push Ratio</source>
      <translation>푸시 비율</translation>
    </message>
    <message>
      <source>Push Speed</source>
      <translation>푸시 속도</translation>
    </message>
    <message>
      <source>Push Position</source>
      <translation>푸시 위치</translation>
    </message>
    <message>
      <source>Push Mode</source>
      <translation>푸시 모드</translation>
    </message>
    <message>
      <source>Position Table</source>
      <translation>위치 테이블</translation>
    </message>
    <message>
      <source>Mode</source>
      <translation>모드</translation>
    </message>
    <message>
      <source>Normal</source>
      <translation>일반</translation>
    </message>
    <message>
      <source>Single Step</source>
      <translation>단일 스텝</translation>
    </message>
    <message>
      <source>Run</source>
      <translation>실행</translation>
    </message>
    <message>
      <source>Next</source>
      <translation>다음</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>Teaching</source>
      <translation>티칭</translation>
    </message>
    <message>
      <source>Refresh</source>
      <translation>새로 고침</translation>
    </message>
    <message>
      <source>Load ROM</source>
      <translation>ROM 불러오기</translation>
    </message>
    <message>
      <source>Save to ROM</source>
      <translation>ROM에 저장</translation>
    </message>
    <message>
      <source>Load File</source>
      <translation>파일 불러오기</translation>
    </message>
    <message>
      <source>Save to File</source>
      <translation>파일로 저장</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
    <message>
      <source>&amp;Edit Item</source>
      <translation>항목 편집(&amp;E)</translation>
    </message>
    <message>
      <source>&amp;Clear Item</source>
      <translation>항목 지우기(&amp;C)</translation>
    </message>
    <message>
      <source>Clear &amp;All Items</source>
      <translation>모든 항목 지우기(&amp;A)</translation>
    </message>
    <message>
      <source>Cut Item	Ctrl-X</source>
      <translation>항목 잘라내기	Ctrl-X</translation>
    </message>
    <message>
      <source>Copy Item	Ctrl-C</source>
      <translation>항목 복사	Ctrl-C</translation>
    </message>
    <message>
      <source>Paste Item	Ctrl-V</source>
      <translation>항목 붙여넣기	Ctrl-V</translation>
    </message>
    <message>
      <source>&amp;Run Selected Item</source>
      <translation>선택 항목 실행(&amp;R)</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>오류</translation>
    </message>
    <message>
      <source>Failed to load Position Table items.</source>
      <translation>위치 테이블 항목을 불러오지 못했습니다.</translation>
    </message>
    <message>
      <source>Run Error</source>
      <translation>실행 오류</translation>
    </message>
    <message>
      <source>The motor is busy now. You can run it after stopping the motor.</source>
      <translation>모터가 동작 중입니다. 모터를 정지한 후에 실행할 수 있습니다.</translation>
    </message>
    <message>
      <source>Clear Position Table Data</source>
      <translation>위치 테이블 데이터 지우기</translation>
    </message>
    <message>
      <source>Do you want to clear all position table data?</source>
      <translation>모든 위치 테이블 데이터를 지우시겠습니까?</translation>
    </message>
    <message>
      <source>Clearing Position Table data...</source>
      <translation>위치 테이블 데이터를 지우는 중...</translation>
    </message>
    <message>
      <source>A error is occured while writing position table data.</source>
      <translation>위치 테이블 데이터를 쓰는 중에 오류가 발생했습니다.</translation>
    </message>
    <message>
      <source>Load PosTable from ROM</source>
      <translation>ROM에서 위치 테이블 불러오기</translation>
    </message>
    <message>
      <source>Do you really want to load saved data?</source>
      <translation>정말로 저장된 데이터를 불러오시겠습니까?</translation>
    </message>
    <message>
      <source>Failed to load data.</source>
      <translation>데이터를 불러오지 못했습니다.</translation>
    </message>
    <message>
      <source>Save Position Table</source>
      <translation>위치 테이블 저장</translation>
    </message>
    <message>
      <source>Do you really want to save it?</source>
      <translation>정말로 저장하시겠습니까?</translation>
    </message>
    <message>
      <source>Save PosTable to ROM</source>
      <translation>ROM에 위치 테이블 저장</translation>
    </message>
    <message>
      <source>Saving is done.</source>
      <translation>저장이 완료되었습니다.</translation>
    </message>
    <message>
      <source>Failed to save data.</source>
      <translation>데이터를 저장하지 못했습니다.</translation>
    </message>
    <message>
      <source>Load PosTable from file</source>
      <translation>파일에서 위치 테이블 불러오기</translation>
    </message>
    <message>
      <source>It is NOT a Position Table file or not a supported one.
Please check it again.</source>
      <translation>위치 테이블 파일이 아니거나 지원하지 않는 파일입니다.
다시 확인해 주십시오.</translation>
    </message>
    <message>
      <source>Save PosTable to file</source>
      <translation>파일로 위치 테이블 저장</translation>
    </message>
    <message>
      <source>There were no absolute position command items which teaching function could be applied.</source>
      <translation>티칭 기능을 적용할 수 있는 절대 위치 명령 항목이 없습니다.</translation>
    </message>
  </context>
  <context>
    <name>tavo::CDlgPosTableItem</name>
    <message>
      <source>ABS - Only Low Speed</source>
      <translation>ABS - 저속만</translation>
    </message>
    <message>
      <source>ABS - Only High Speed</source>
      <translation>ABS - 고속만</translation>
    </message>
    <message>
      <source>ABS - High Speed and Decel.</source>
      <translation>ABS - 고속 및 감속</translation>
    </message>
    <message>
      <source>ABS - Normal Motion</source>
      <translation>ABS - 일반 동작</translation>
    </message>
    <message>
      <source>INC - Only Low Speed</source>
      <translation>INC - 저속만</translation>
    </message>
    <message>
      <source>INC - Only High Speed</source>
      <translation>INC - 고속만</translation>
    </message>
    <message>
      <source>INC - High Speed and Decel.</source>
      <translation>INC - 고속 및 감속</translation>
    </message>
    <message>
      <source>INC - Normal Motion</source>
      <translation>INC - 일반 동작</translation>
    </message>
    <message>
      <source>Move Origin</source>
      <translation>원점 이동</translation>
    </message>
    <message>
      <source>Clear Position</source>
      <translation>위치 초기화</translation>
    </message>
    <message>
      <source>Push ABS Motion (SERVO Only)</source>
      <translation>푸시 ABS 동작 (SERVO 전용)</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>Position Table Item Editor</source>
      <translation>위치 테이블 항목 편집기</translation>
    </message>
    <message>
      <source>Item No. : %1</source>
      <translation>항목 번호 : %1</translation>
    </message>
    <message>
      <source>Position</source>
      <translation>위치</translation>
    </message>
    <message>
      <source>Low Speed</source>
      <translation>저속</translation>
    </message>
    <message>
      <source>High Speed</source>
      <translation>고속</translation>
    </message>
    <message>
      <source>Accel Time</source>
      <translation>가속 시간</translation>
    </message>
    <message>
      <source>Decel Time</source>
      <translation>감속 시간</translation>
    </message>
    <message>
      <source>Waiting Time after command</source>
      <translation>명령 후 대기 시간</translation>
    </message>
    <message>
      <source>Check Inposition</source>
      <translation>인포지션 확인</translation>
    </message>
    <message>
      <source>Enable Continuous Action</source>
      <translation>연속 동작 사용</translation>
    </message>
    <message>
      <source>JP Table No.</source>
      <translation>점프 테이블 번호</translation>
    </message>
    <message>
      <source>JPT 0</source>
      <translation>JPT 0</translation>
    </message>
    <message>
      <source>JPT 1</source>
      <translation>JPT 1</translation>
    </message>
    <message>
      <source>JPT 2</source>
      <translation>JPT 2</translation>
    </message>
    <message>
      <source>Counting Loop</source>
      <translation>반복 카운트</translation>
    </message>
    <message>
      <source>Loop Count</source>
      <translation>반복 횟수</translation>
    </message>
    <message>
      <source>JP Table No. at the end of loop</source>
      <translation>반복 종료 시 점프 테이블 번호</translation>
    </message>
    <message>
      <source>Clear Loop Count</source>
      <translation>반복 횟수 초기화</translation>
    </message>
    <message>
      <source>PT Output Set</source>
      <translation>PT 출력 설정</translation>
    </message>
    <message>
      <source>Start Sign</source>
      <translation>시작 신호</translation>
    </message>
    <message>
      <source>End Sign</source>
      <translation>종료 신호</translation>
    </message>
    <message>
      <source>Pass Sign</source>
      <translation>통과 신호</translation>
    </message>
    <message>
      <source>OUTPUT</source>
      <translation>출력</translation>
    </message>
    <message>
      <source>PT 0</source>
      <translation>PT 0</translation>
    </message>
    <message>
      <source>PT 1</source>
      <translation>PT 1</translation>
    </message>
    <message>
      <source>PT 2</source>
      <translation>PT 2</translation>
    </message>
    <message>
      <source>PT 3</source>
      <translation>PT 3</translation>
    </message>
    <message>
      <source>Trigger Position</source>
      <translation>트리거 위치</translation>
    </message>
    <message>
      <source>Trigger Time</source>
      <translation>트리거 시간</translation>
    </message>
    <message>
      <source>[msec]</source>
      <translation>[msec]</translation>
    </message>
    <message>
      <source>Push Motion</source>
      <translation>푸시 동작</translation>
    </message>
    <message>
      <source>Push Ratio</source>
      <translation>푸시 비율</translation>
    </message>
    <message>
      <source>Push Speed</source>
      <translation>푸시 속도</translation>
    </message>
    <message>
      <source>Push Position</source>
      <translation>푸시 위치</translation>
    </message>
    <message>
      <source>[%]</source>
      <translation>[%]</translation>
    </message>
    <message>
      <source>[pps]</source>
      <translation>[pps]</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Non-Stop Mode</source>
      <translation>논스톱 모드</translation>
    </message>
    <message>
      <source>Pulse Count</source>
      <translation>펄스 수</translation>
    </message>
    <message>
      <source>Begin</source>
      <translation>처음</translation>
    </message>
    <message>
      <source>End</source>
      <translation>끝</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>저장</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>오류</translation>
    </message>
    <message>
      <source>Data value which you want to write is out of range.</source>
      <translation>쓰려는 데이터 값이 범위를 벗어났습니다.</translation>
    </message>
    <message>
      <source>A error is occured while writing position table data.</source>
      <translation>위치 테이블 데이터를 쓰는 중에 오류가 발생했습니다.</translation>
    </message>
  </context>
  <context>
    <name>tavo::CDlgTeaching</name>
    <message>
      <source>Teaching Dialog</source>
      <translation>티칭 대화상자</translation>
    </message>
    <message>
      <source>Move</source>
      <translation>이동</translation>
    </message>
    <message>
      <source>Cmd Pos</source>
      <translation>명령 위치</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Move Speed</source>
      <translation>이동 속도</translation>
    </message>
    <message>
      <source>[pps]</source>
      <translation>[pps]</translation>
    </message>
    <message>
      <source>Abs Move</source>
      <translation>절대 이동</translation>
    </message>
    <message>
      <source>DEC Move</source>
      <translation>감소 이동</translation>
    </message>
    <message>
      <source>INC Move</source>
      <translation>증가 이동</translation>
    </message>
    <message>
      <source>-Jog</source>
      <translation>-조그</translation>
    </message>
    <message>
      <source>+Jog</source>
      <translation>+조그</translation>
    </message>
    <message>
      <source>STEP OFF</source>
      <translation>스텝 오프</translation>
    </message>
    <message>
      <source>STEP ON</source>
      <translation>스텝 온</translation>
    </message>
    <message>
      <source>SERVO ON</source>
      <translation>서보 온</translation>
    </message>
    <message>
      <source>SERVO OFF</source>
      <translation>서보 오프</translation>
    </message>
    <message>
      <source>ALARM
RESET</source>
      <translation>알람
리셋</translation>
    </message>
    <message>
      <source>STOP</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>Item No</source>
      <translation>항목 번호</translation>
    </message>
    <message>
      <source>Begin</source>
      <translation>처음</translation>
    </message>
    <message>
      <source>End</source>
      <translation>끝</translation>
    </message>
    <message>
      <source>Position Status</source>
      <translation>위치 상태</translation>
    </message>
    <message>
      <source>Actual Pos</source>
      <translation>실제 위치</translation>
    </message>
    <message>
      <source>Actual Vel</source>
      <translation>실제 속도</translation>
    </message>
    <message>
      <source>Pos Error</source>
      <translation>위치 오차</translation>
    </message>
    <message>
      <source>Position Save</source>
      <translation>위치 저장</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CDlgConnect</name>
    <message>
      <source>Permission denied on %1: add your user to the 'dialout' group (sudo usermod -aG dialout $USER), then log out and in again.</source>
      <translation>%1 장치를 열 권한이 없습니다: 사용자를 'dialout' 그룹에 추가하고(sudo usermod -aG dialout $USER) 로그아웃했다가 다시 로그인하십시오.</translation>
    </message>
    <message>
      <source>%1 is in use by another program: close that program, then connect again.</source>
      <translation>%1 장치를 다른 프로그램이 사용 중입니다: 그 프로그램을 닫은 뒤 다시 연결하십시오.</translation>
    </message>
    <message>
      <source>%1 refused the connection: check the gateway's address and port, and that it is on.</source>
      <translation>%1 이(가) 연결을 거부했습니다: 게이트웨이의 주소와 포트, 전원이 켜져 있는지 확인하십시오.</translation>
    </message>
    <message>
      <source>No answer from %1 within 3 s: check the address and the network.</source>
      <translation>%1 에서 3초 안에 응답이 없습니다: 주소와 네트워크를 확인하십시오.</translation>
    </message>
    <message>
      <source>The host of %1 is not known: check the name.</source>
      <translation>%1 의 호스트를 알 수 없습니다: 이름을 확인하십시오.</translation>
    </message>
    <message>
      <source>%1 did not set the baud rate: is it an RFC 2217 gateway?</source>
      <translation>%1 이(가) 통신 속도를 설정하지 않았습니다: RFC 2217 게이트웨이가 맞습니까?</translation>
    </message>
    <message>
      <source>Network gateway, RFC 2217: the gateway sets the baud rate</source>
      <translation>네트워크 게이트웨이, RFC 2217: 게이트웨이가 통신 속도를 설정합니다</translation>
    </message>
    <message>
      <source>Network gateway, raw TCP: set the baud rate on the gateway</source>
      <translation>네트워크 게이트웨이, raw TCP: 통신 속도는 게이트웨이에서 설정하십시오</translation>
    </message>
  </context>
  <context>
    <name>CChildFrame</name>
    <message>
      <source>Scope</source>
      <translation>스코프</translation>
    </message>
  </context>
  <context>
    <name>CMainFrame</name>
    <message>
      <source>Scope</source>
      <translation>스코프</translation>
    </message>
    <message>
      <source>Show the Scope window.</source>
      <translation>스코프 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show Scope</source>
      <translation>스코프 표시</translation>
    </message>
  </context>
  <context>
    <name>CViewBoardList</name>
    <message>
      <source>Scope</source>
      <translation>스코프</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewScope</name>
    <message>
      <source>Another scope window shows this drive.</source>
      <translation>이 드라이브는 다른 스코프 창에 표시되어 있습니다.</translation>
    </message>
    <message>
      <source>Command position</source>
      <translation>지령 위치</translation>
    </message>
    <message>
      <source>Actual position</source>
      <translation>실제 위치</translation>
    </message>
    <message>
      <source>Actual velocity</source>
      <translation>실제 속도</translation>
    </message>
    <message>
      <source>Position error</source>
      <translation>위치 오차</translation>
    </message>
    <message>
      <source> %</source>
      <translation> %</translation>
    </message>
    <message>
      <source> s</source>
      <translation> 초</translation>
    </message>
    <message>
      <source>%1 samples/s</source>
      <translation>%1 샘플/초</translation>
    </message>
    <message>
      <source>Arm</source>
      <translation>트리거 대기</translation>
    </message>
    <message>
      <source>Auto</source>
      <translation>자동</translation>
    </message>
    <message>
      <source>Autoscale</source>
      <translation>자동 배율</translation>
    </message>
    <message>
      <source>Bit %1</source>
      <translation>비트 %1</translation>
    </message>
    <message>
      <source>CSV files (*.csv)</source>
      <translation>CSV 파일 (*.csv)</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
    <message>
      <source>Edge</source>
      <translation>에지</translation>
    </message>
    <message>
      <source>Export CSV</source>
      <translation>CSV 내보내기</translation>
    </message>
    <message>
      <source>Export CSV...</source>
      <translation>CSV 내보내기...</translation>
    </message>
    <message>
      <source>Export PNG</source>
      <translation>PNG 내보내기</translation>
    </message>
    <message>
      <source>Export PNG...</source>
      <translation>PNG 내보내기...</translation>
    </message>
    <message>
      <source>Falling</source>
      <translation>하강</translation>
    </message>
    <message>
      <source>Left</source>
      <translation>왼쪽</translation>
    </message>
    <message>
      <source>Level</source>
      <translation>레벨</translation>
    </message>
    <message>
      <source>Mode</source>
      <translation>모드</translation>
    </message>
    <message>
      <source>Normal</source>
      <translation>일반</translation>
    </message>
    <message>
      <source>PNG pictures (*.png)</source>
      <translation>PNG 그림 (*.png)</translation>
    </message>
    <message>
      <source>Pause</source>
      <translation>일시 정지</translation>
    </message>
    <message>
      <source>Position [pulse]</source>
      <translation>위치 [펄스]</translation>
    </message>
    <message>
      <source>Pre-trigger</source>
      <translation>프리트리거</translation>
    </message>
    <message>
      <source>Right</source>
      <translation>오른쪽</translation>
    </message>
    <message>
      <source>Rising</source>
      <translation>상승</translation>
    </message>
    <message>
      <source>Run</source>
      <translation>실행</translation>
    </message>
    <message>
      <source>Single</source>
      <translation>단일</translation>
    </message>
    <message>
      <source>Source</source>
      <translation>소스</translation>
    </message>
    <message>
      <source>Status flags</source>
      <translation>상태 플래그</translation>
    </message>
    <message>
      <source>The file could not be written.
%1</source>
      <translation>파일을 쓸 수 없습니다.
%1</translation>
    </message>
    <message>
      <source>The picture could not be made.</source>
      <translation>그림을 만들 수 없습니다.</translation>
    </message>
    <message>
      <source>Time [s]</source>
      <translation>시간 [초]</translation>
    </message>
    <message>
      <source>Time window</source>
      <translation>시간 범위</translation>
    </message>
    <message>
      <source>Traces</source>
      <translation>트레이스</translation>
    </message>
    <message>
      <source>Trigger</source>
      <translation>트리거</translation>
    </message>
    <message>
      <source>Triggered</source>
      <translation>트리거됨</translation>
    </message>
    <message>
      <source>Velocity [pps]</source>
      <translation>속도 [pps]</translation>
    </message>
    <message>
      <source>Waiting for trigger</source>
      <translation>트리거 대기 중</translation>
    </message>
    <message>
      <source>t = %1 s</source>
      <translation>t = %1 초</translation>
    </message>
    <message>
      <source>Error All</source>
      <translation>전체 오류</translation>
    </message>
    <message>
      <source>H/W +Limit</source>
      <translation>H/W +리밋</translation>
    </message>
    <message>
      <source>H/W -Limit</source>
      <translation>H/W -리밋</translation>
    </message>
    <message>
      <source>S/W +Limit</source>
      <translation>S/W +리밋</translation>
    </message>
    <message>
      <source>S/W -Limit</source>
      <translation>S/W -리밋</translation>
    </message>
    <message>
      <source>Reserved</source>
      <translation>예약</translation>
    </message>
    <message>
      <source>Err Pos Overflow</source>
      <translation>위치 오버플로 오류</translation>
    </message>
    <message>
      <source>Err Over Current</source>
      <translation>과전류 오류</translation>
    </message>
    <message>
      <source>Err Over Speed</source>
      <translation>과속도 오류</translation>
    </message>
    <message>
      <source>Err Pos Tracking</source>
      <translation>위치 추종 오류</translation>
    </message>
    <message>
      <source>Err Over load</source>
      <translation>과부하 오류</translation>
    </message>
    <message>
      <source>Err Over heat</source>
      <translation>과열 오류</translation>
    </message>
    <message>
      <source>Err Back EMF</source>
      <translation>역기전력 오류</translation>
    </message>
    <message>
      <source>Err Motor Power</source>
      <translation>모터 전원 오류</translation>
    </message>
    <message>
      <source>Err Inposition</source>
      <translation>인포지션 오류</translation>
    </message>
    <message>
      <source>Emg Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Slow Stop</source>
      <translation>감속 정지</translation>
    </message>
    <message>
      <source>Org Returning</source>
      <translation>원점 복귀 중</translation>
    </message>
    <message>
      <source>Inposition</source>
      <translation>인포지션</translation>
    </message>
    <message>
      <source>Servo On</source>
      <translation>서보 온</translation>
    </message>
    <message>
      <source>Alarm Reset</source>
      <translation>알람 리셋</translation>
    </message>
    <message>
      <source>PT Stopped</source>
      <translation>PT 정지</translation>
    </message>
    <message>
      <source>Origin Sensor</source>
      <translation>원점 센서</translation>
    </message>
    <message>
      <source>Z Pulse</source>
      <translation>Z 펄스</translation>
    </message>
    <message>
      <source>Org Ret OK</source>
      <translation>원점 복귀 완료</translation>
    </message>
    <message>
      <source>Motion DIR</source>
      <translation>운전 방향</translation>
    </message>
    <message>
      <source>Motioning</source>
      <translation>운전 중</translation>
    </message>
    <message>
      <source>Motion Pause</source>
      <translation>운전 일시 정지</translation>
    </message>
    <message>
      <source>Motion Accel</source>
      <translation>가속 중</translation>
    </message>
    <message>
      <source>Motion Decel</source>
      <translation>감속 중</translation>
    </message>
    <message>
      <source>Motion Constant</source>
      <translation>정속 중</translation>
    </message>
    <message>
      <source>Err Step Alarm</source>
      <translation>스텝 알람 오류</translation>
    </message>
    <message>
      <source>Err Step Out</source>
      <translation>탈조 오류</translation>
    </message>
    <message>
      <source>Err Low Power</source>
      <translation>저전압 오류</translation>
    </message>
    <message>
      <source>Err Servo Alarm</source>
      <translation>서보 알람 오류</translation>
    </message>
    <message>
      <source>Triggered, recording</source>
      <translation>트리거됨, 기록 중</translation>
    </message>
    <message>
      <source>Triggered; waiting for the next trigger</source>
      <translation>트리거됨; 다음 트리거 대기 중</translation>
    </message>
  </context>
  <context>
    <name>CViewRepeat</name>
    <message>
      <source>Position Data</source>
      <translation>위치 데이터</translation>
    </message>
    <message>
      <source>Position 1</source>
      <translation>위치 1</translation>
    </message>
    <message>
      <source>Position 2</source>
      <translation>위치 2</translation>
    </message>
    <message>
      <source>Position 3</source>
      <translation>위치 3</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>[pps]</source>
      <translation>[pps]</translation>
    </message>
    <message>
      <source>[msec]</source>
      <translation>[msec]</translation>
    </message>
    <message>
      <source>Move Speed</source>
      <translation>이동 속도</translation>
    </message>
    <message>
      <source>Move Pos1</source>
      <translation>위치1 이동</translation>
    </message>
    <message>
      <source>Move Pos2</source>
      <translation>위치2 이동</translation>
    </message>
    <message>
      <source>Move Pos3</source>
      <translation>위치3 이동</translation>
    </message>
    <message>
      <source>Repeat Data</source>
      <translation>반복 데이터</translation>
    </message>
    <message>
      <source>Delay Time</source>
      <translation>지연 시간</translation>
    </message>
    <message>
      <source>Repeat</source>
      <translation>반복</translation>
    </message>
    <message>
      <source>Check Inposition</source>
      <translation>인포지션 확인</translation>
    </message>
    <message>
      <source>Status</source>
      <translation>상태</translation>
    </message>
    <message>
      <source>Cmd Pos</source>
      <translation>지령 위치</translation>
    </message>
    <message>
      <source>Actual Pos</source>
      <translation>실제 위치</translation>
    </message>
    <message>
      <source>Actual Vel</source>
      <translation>실제 속도</translation>
    </message>
    <message>
      <source>Pos Error</source>
      <translation>위치 오차</translation>
    </message>
    <message>
      <source>Cycle Time</source>
      <translation>사이클 시간</translation>
    </message>
    <message>
      <source>Repeat Count</source>
      <translation>반복 횟수</translation>
    </message>
    <message>
      <source>Clear Status</source>
      <translation>상태 지우기</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewRepeat</name>
    <message>
      <source>Error</source>
      <translation>오류</translation>
    </message>
    <message>
      <source>It&apos;s Alarm Reset status. This repeat function works when the Alarm Reset is off.</source>
      <translation>알람 리셋 상태입니다. 반복 기능은 알람 리셋이 꺼져 있을 때 동작합니다.</translation>
    </message>
    <message>
      <source>It&apos;s SERVO OFF status. This repeat function works when it&apos;s  SERVO ON.</source>
      <translation>서보 OFF 상태입니다. 반복 기능은 서보 ON 상태에서 동작합니다.</translation>
    </message>
  </context>
  <context>
    <name>tavo::CDriveView</name>
    <message>
      <source>Reading I/O Map</source>
      <translation>I/O 맵 읽는 중</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewIOSetting</name>
    <message>
      <source>Low Active</source>
      <translation>로우 액티브</translation>
    </message>
    <message>
      <source>High Active</source>
      <translation>하이 액티브</translation>
    </message>
    <message>
      <source>Reading Parameter</source>
      <translation>파라미터 읽는 중</translation>
    </message>
    <message>
      <source>[NONE]</source>
      <translation>[없음]</translation>
    </message>
    <message>
      <source>INPUT %1</source>
      <translation>입력 %1</translation>
    </message>
    <message>
      <source>OUTPUT %1</source>
      <translation>출력 %1</translation>
    </message>
    <message>
      <source>INPUT</source>
      <translation>입력</translation>
    </message>
    <message>
      <source>OUTPUT</source>
      <translation>출력</translation>
    </message>
    <message>
      <source>Failed to assign I/O.</source>
      <translation>I/O를 할당하지 못했습니다.</translation>
    </message>
    <message>
      <source>Input Assign</source>
      <translation>입력 할당</translation>
    </message>
    <message>
      <source>Output Assign</source>
      <translation>출력 할당</translation>
    </message>
    <message>
      <source>The logic which you select is already assigned. Do you want to assign the logic? The logic value of the Input pin which was assigned it before will be reset.</source>
      <translation>선택한 로직은 이미 할당되어 있습니다. 이 로직을 할당하시겠습니까? 이전에 이 로직이 할당되었던 입력 핀의 로직 값은 초기화됩니다.</translation>
    </message>
    <message>
      <source>The logic which you select is already assigned. Do you want to assign the logic? The logic value of the Output pin which was assigned it before will be reset.</source>
      <translation>선택한 로직은 이미 할당되어 있습니다. 이 로직을 할당하시겠습니까? 이전에 이 로직이 할당되었던 출력 핀의 로직 값은 초기화됩니다.</translation>
    </message>
    <message>
      <source>Clear to default value</source>
      <translation>기본값으로 초기화</translation>
    </message>
    <message>
      <source>Do you really want to clear I/O LOGIC to default value?</source>
      <translation>정말로 I/O 로직을 기본값으로 초기화하시겠습니까?</translation>
    </message>
    <message>
      <source>Failed to clear I/O LOGIC to default value.</source>
      <translation>I/O 로직을 기본값으로 초기화하지 못했습니다.</translation>
    </message>
    <message>
      <source>Load I/O map from ROM</source>
      <translation>ROM에서 I/O 맵 불러오기</translation>
    </message>
    <message>
      <source>Do you really want to load saved data?</source>
      <translation>정말로 저장된 데이터를 불러오시겠습니까?</translation>
    </message>
    <message>
      <source>Failed to load data.</source>
      <translation>데이터를 불러오지 못했습니다.</translation>
    </message>
    <message>
      <source>Save I/O map to ROM</source>
      <translation>ROM에 I/O 맵 저장</translation>
    </message>
    <message>
      <source>Do you really want to save it?</source>
      <translation>정말로 저장하시겠습니까?</translation>
    </message>
    <message>
      <source>Saving is done.</source>
      <translation>저장이 완료되었습니다.</translation>
    </message>
    <message>
      <source>Failed to save data.</source>
      <translation>데이터를 저장하지 못했습니다.</translation>
    </message>
    <message>
      <source>Load I/O map from file</source>
      <translation>파일에서 I/O 맵 불러오기</translation>
    </message>
    <message>
      <source>It is NOT a I/O setting file or not a supported one.
Please check it again.</source>
      <translation>I/O 설정 파일이 아니거나 지원하지 않는 파일입니다.
다시 확인해 주십시오.</translation>
    </message>
    <message>
      <source>Save I/O map to file</source>
      <translation>파일로 I/O 맵 저장</translation>
    </message>
    <message>
      <source>Limit +</source>
      <translation>리밋 +</translation>
    </message>
    <message>
      <source>Limit -</source>
      <translation>리밋 -</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Clear Pos</source>
      <translation>위치 초기화</translation>
    </message>
    <message>
      <source>PT Start</source>
      <translation>PT 시작</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>Jog +</source>
      <translation>조그 +</translation>
    </message>
    <message>
      <source>Jog -</source>
      <translation>조그 -</translation>
    </message>
    <message>
      <source>Alarm Reset</source>
      <translation>알람 리셋</translation>
    </message>
    <message>
      <source>Servo On</source>
      <translation>서보 온</translation>
    </message>
    <message>
      <source>Pause</source>
      <translation>일시 정지</translation>
    </message>
    <message>
      <source>Origin Search</source>
      <translation>원점 검색</translation>
    </message>
    <message>
      <source>Teaching</source>
      <translation>티칭</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>JPT Start</source>
      <translation>JPT 시작</translation>
    </message>
    <message>
      <source>Run/Stop</source>
      <translation>운전/정지</translation>
    </message>
    <message>
      <source>Compare Out</source>
      <translation>비교 출력</translation>
    </message>
    <message>
      <source>Inposition</source>
      <translation>인포지션</translation>
    </message>
    <message>
      <source>Alarm</source>
      <translation>알람</translation>
    </message>
    <message>
      <source>Moving</source>
      <translation>이동 중</translation>
    </message>
    <message>
      <source>Acc/Dec</source>
      <translation>가감속</translation>
    </message>
    <message>
      <source>AlarmBlink</source>
      <translation>알람 점멸</translation>
    </message>
    <message>
      <source>Org Search Ok</source>
      <translation>원점 검색 완료</translation>
    </message>
    <message>
      <source>Servo Ready</source>
      <translation>서보 준비</translation>
    </message>
    <message>
      <source>Reserved</source>
      <translation>예약</translation>
    </message>
    <message>
      <source>Brake</source>
      <translation>브레이크</translation>
    </message>
    <message>
      <source>User IN 0</source>
      <translation>사용자 IN 0</translation>
    </message>
    <message>
      <source>User IN 1</source>
      <translation>사용자 IN 1</translation>
    </message>
    <message>
      <source>User IN 2</source>
      <translation>사용자 IN 2</translation>
    </message>
    <message>
      <source>User IN 3</source>
      <translation>사용자 IN 3</translation>
    </message>
    <message>
      <source>User IN 4</source>
      <translation>사용자 IN 4</translation>
    </message>
    <message>
      <source>User IN 5</source>
      <translation>사용자 IN 5</translation>
    </message>
    <message>
      <source>User OUT 0</source>
      <translation>사용자 OUT 0</translation>
    </message>
    <message>
      <source>User OUT 1</source>
      <translation>사용자 OUT 1</translation>
    </message>
    <message>
      <source>User OUT 2</source>
      <translation>사용자 OUT 2</translation>
    </message>
    <message>
      <source>User OUT 3</source>
      <translation>사용자 OUT 3</translation>
    </message>
    <message>
      <source>User OUT 4</source>
      <translation>사용자 OUT 4</translation>
    </message>
    <message>
      <source>User OUT 5</source>
      <translation>사용자 OUT 5</translation>
    </message>
    <message>
      <source>User OUT 6</source>
      <translation>사용자 OUT 6</translation>
    </message>
    <message>
      <source>User OUT 7</source>
      <translation>사용자 OUT 7</translation>
    </message>
    <message>
      <source>User OUT 8</source>
      <translation>사용자 OUT 8</translation>
    </message>
  </context>
  <context>
    <name>CViewIOMonitor</name>
    <message>
      <source>I/O Logic Setting</source>
      <translation>I/O 로직 설정</translation>
    </message>
    <message>
      <source>INPUT</source>
      <translation>입력</translation>
    </message>
    <message>
      <source>OUTPUT</source>
      <translation>출력</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>CViewIOSetting</name>
    <message>
      <source>Assign INPUT</source>
      <translation>입력 할당</translation>
    </message>
    <message>
      <source>Assign OUTPUT</source>
      <translation>출력 할당</translation>
    </message>
    <message>
      <source>Set to DEFAULT</source>
      <translation>기본값으로 설정</translation>
    </message>
    <message>
      <source>Load ROM</source>
      <translation>ROM 불러오기</translation>
    </message>
    <message>
      <source>Save to ROM</source>
      <translation>ROM에 저장</translation>
    </message>
    <message>
      <source>Load File</source>
      <translation>파일 불러오기</translation>
    </message>
    <message>
      <source>Save to File</source>
      <translation>파일로 저장</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewMotion</name>
    <message>
      <source>Single Move</source>
      <translation>단일 이동</translation>
    </message>
    <message>
      <source>Cmd Pos</source>
      <translation>지령 위치</translation>
    </message>
    <message>
      <source>[pulse]</source>
      <translation>[펄스]</translation>
    </message>
    <message>
      <source>Start Speed</source>
      <translation>시작 속도</translation>
    </message>
    <message>
      <source>[pps]</source>
      <translation>[pps]</translation>
    </message>
    <message>
      <source>Move Speed</source>
      <translation>이동 속도</translation>
    </message>
    <message>
      <source>Accel Time</source>
      <translation>가속 시간</translation>
    </message>
    <message>
      <source>[msec]</source>
      <translation>[msec]</translation>
    </message>
    <message>
      <source>Decel Time</source>
      <translation>감속 시간</translation>
    </message>
    <message>
      <source>Abs Move</source>
      <translation>절대 이동</translation>
    </message>
    <message>
      <source>DEC Move</source>
      <translation>감소 이동</translation>
    </message>
    <message>
      <source>INC Move</source>
      <translation>증가 이동</translation>
    </message>
    <message>
      <source>Jog Move</source>
      <translation>조그 이동</translation>
    </message>
    <message>
      <source>Max Speed</source>
      <translation>최고 속도</translation>
    </message>
    <message>
      <source>Accel/Decel</source>
      <translation>가감속</translation>
    </message>
    <message>
      <source>-Jog</source>
      <translation>-조그</translation>
    </message>
    <message>
      <source>+Jog</source>
      <translation>+조그</translation>
    </message>
    <message>
      <source>-Limit</source>
      <translation>-리밋</translation>
    </message>
    <message>
      <source>+Limit</source>
      <translation>+리밋</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Search Speed</source>
      <translation>탐색 속도</translation>
    </message>
    <message>
      <source>Speed</source>
      <translation>속도</translation>
    </message>
    <message>
      <source>Method</source>
      <translation>방식</translation>
    </message>
    <message>
      <source>Position Status</source>
      <translation>위치 상태</translation>
    </message>
    <message>
      <source>Actual Pos</source>
      <translation>실제 위치</translation>
    </message>
    <message>
      <source>Actual Vel</source>
      <translation>실제 속도</translation>
    </message>
    <message>
      <source>Pos Error</source>
      <translation>위치 오차</translation>
    </message>
    <message>
      <source>Clear Position</source>
      <translation>위치 초기화</translation>
    </message>
    <message>
      <source>Axis Status</source>
      <translation>축 상태</translation>
    </message>
    <message>
      <source>Status Value (HEX)</source>
      <translation>상태 값 (HEX)</translation>
    </message>
    <message>
      <source>SERVO ON</source>
      <translation>서보 온</translation>
    </message>
    <message>
      <source>SERVO OFF</source>
      <translation>서보 오프</translation>
    </message>
    <message>
      <source>STEP ON</source>
      <translation>스텝 온</translation>
    </message>
    <message>
      <source>STEP OFF</source>
      <translation>스텝 오프</translation>
    </message>
    <message>
      <source>ALARM
RESET</source>
      <translation>알람
리셋</translation>
    </message>
    <message>
      <source>STOP</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>E-STOP!</source>
      <translation>비상 정지!</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
    <message>
      <source>Reading Parameter</source>
      <translation>파라미터 읽는 중</translation>
    </message>
    <message>
      <source>Reserved</source>
      <translation>예약</translation>
    </message>
    <message>
      <source>Error All</source>
      <translation>전체 오류</translation>
    </message>
    <message>
      <source>H/W +Limit</source>
      <translation>H/W +리밋</translation>
    </message>
    <message>
      <source>H/W -Limit</source>
      <translation>H/W -리밋</translation>
    </message>
    <message>
      <source>S/W +Limit</source>
      <translation>S/W +리밋</translation>
    </message>
    <message>
      <source>S/W -Limit</source>
      <translation>S/W -리밋</translation>
    </message>
    <message>
      <source>Err Pos Overflow</source>
      <translation>위치 오버플로 오류</translation>
    </message>
    <message>
      <source>Err Over Current</source>
      <translation>과전류 오류</translation>
    </message>
    <message>
      <source>Err Over Speed</source>
      <translation>과속도 오류</translation>
    </message>
    <message>
      <source>Err Pos Tracking</source>
      <translation>위치 추종 오류</translation>
    </message>
    <message>
      <source>Err Over load</source>
      <translation>과부하 오류</translation>
    </message>
    <message>
      <source>Err Over heat</source>
      <translation>과열 오류</translation>
    </message>
    <message>
      <source>Err Back EMF</source>
      <translation>역기전력 오류</translation>
    </message>
    <message>
      <source>Err Motor Power</source>
      <translation>모터 전원 오류</translation>
    </message>
    <message>
      <source>Err Inposition</source>
      <translation>인포지션 오류</translation>
    </message>
    <message>
      <source>Emg Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>Slow Stop</source>
      <translation>감속 정지</translation>
    </message>
    <message>
      <source>Org Returning</source>
      <translation>원점 복귀 중</translation>
    </message>
    <message>
      <source>Inposition</source>
      <translation>인포지션</translation>
    </message>
    <message>
      <source>Servo On</source>
      <translation>서보 온</translation>
    </message>
    <message>
      <source>Alarm Reset</source>
      <translation>알람 리셋</translation>
    </message>
    <message>
      <source>PT Stopped</source>
      <translation>PT 정지</translation>
    </message>
    <message>
      <source>Origin Sensor</source>
      <translation>원점 센서</translation>
    </message>
    <message>
      <source>Z Pulse</source>
      <translation>Z 펄스</translation>
    </message>
    <message>
      <source>Org Ret OK</source>
      <translation>원점 복귀 완료</translation>
    </message>
    <message>
      <source>Motion DIR</source>
      <translation>운전 방향</translation>
    </message>
    <message>
      <source>Motioning</source>
      <translation>운전 중</translation>
    </message>
    <message>
      <source>Motion Pause</source>
      <translation>운전 일시정지</translation>
    </message>
    <message>
      <source>Motion Accel</source>
      <translation>가속 중</translation>
    </message>
    <message>
      <source>Motion Decel</source>
      <translation>감속 중</translation>
    </message>
    <message>
      <source>Motion Constant</source>
      <translation>정속 중</translation>
    </message>
    <message>
      <source>Err Step Alarm</source>
      <translation>스텝 알람 오류</translation>
    </message>
    <message>
      <source>Err Step Out</source>
      <translation>탈조 오류</translation>
    </message>
    <message>
      <source>Err Low Power</source>
      <translation>저전압 오류</translation>
    </message>
    <message>
      <source>Err Servo Alarm</source>
      <translation>서보 알람 오류</translation>
    </message>
    <message>
      <source>Z Origin</source>
      <translation>Z 원점</translation>
    </message>
    <message>
      <source>Limit Origin</source>
      <translation>리밋 원점</translation>
    </message>
    <message>
      <source>Torque Origin</source>
      <translation>토크 원점</translation>
    </message>
    <message>
      <source>Torque Z Origin</source>
      <translation>토크 Z 원점</translation>
    </message>
    <message>
      <source>Set Origin</source>
      <translation>원점 설정</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewIOMonitor</name>
    <message>
      <source>Limit +</source>
      <translation>리밋 +</translation>
    </message>
    <message>
      <source>Limit -</source>
      <translation>리밋 -</translation>
    </message>
    <message>
      <source>Origin</source>
      <translation>원점</translation>
    </message>
    <message>
      <source>Clear Pos</source>
      <translation>위치 초기화</translation>
    </message>
    <message>
      <source>PT Start</source>
      <translation>PT 시작</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>정지</translation>
    </message>
    <message>
      <source>Jog +</source>
      <translation>조그 +</translation>
    </message>
    <message>
      <source>Jog -</source>
      <translation>조그 -</translation>
    </message>
    <message>
      <source>Alarm Reset</source>
      <translation>알람 리셋</translation>
    </message>
    <message>
      <source>Servo On</source>
      <translation>서보 온</translation>
    </message>
    <message>
      <source>Pause</source>
      <translation>일시 정지</translation>
    </message>
    <message>
      <source>Origin Search</source>
      <translation>원점 검색</translation>
    </message>
    <message>
      <source>Teaching</source>
      <translation>티칭</translation>
    </message>
    <message>
      <source>E-Stop</source>
      <translation>비상 정지</translation>
    </message>
    <message>
      <source>+ Stop</source>
      <translation>+ 정지</translation>
    </message>
    <message>
      <source>- Stop</source>
      <translation>- 정지</translation>
    </message>
    <message>
      <source>JPT Start</source>
      <translation>JPT 시작</translation>
    </message>
    <message>
      <source>Run/Stop</source>
      <translation>운전/정지</translation>
    </message>
    <message>
      <source>Compare Out</source>
      <translation>비교 출력</translation>
    </message>
    <message>
      <source>Inposition</source>
      <translation>인포지션</translation>
    </message>
    <message>
      <source>InPosition</source>
      <translation>인포지션</translation>
    </message>
    <message>
      <source>Alarm</source>
      <translation>알람</translation>
    </message>
    <message>
      <source>Moving</source>
      <translation>이동 중</translation>
    </message>
    <message>
      <source>Acc/Dec</source>
      <translation>가감속</translation>
    </message>
    <message>
      <source>AlarmBlink</source>
      <translation>알람 점멸</translation>
    </message>
    <message>
      <source>Org Search Ok</source>
      <translation>원점 검색 완료</translation>
    </message>
    <message>
      <source>Org Search OK</source>
      <translation>원점 검색 완료</translation>
    </message>
    <message>
      <source>Servo Ready</source>
      <translation>서보 준비</translation>
    </message>
    <message>
      <source>Reserved</source>
      <translation>예약</translation>
    </message>
    <message>
      <source>Brake</source>
      <translation>브레이크</translation>
    </message>
    <message>
      <source>+ Stop OUT</source>
      <translation>+ 정지 OUT</translation>
    </message>
    <message>
      <source>- Stop OUT</source>
      <translation>- 정지 OUT</translation>
    </message>
    <message>
      <source>User IN 0</source>
      <translation>사용자 IN 0</translation>
    </message>
    <message>
      <source>User IN 1</source>
      <translation>사용자 IN 1</translation>
    </message>
    <message>
      <source>User IN 2</source>
      <translation>사용자 IN 2</translation>
    </message>
    <message>
      <source>User IN 3</source>
      <translation>사용자 IN 3</translation>
    </message>
    <message>
      <source>User IN 4</source>
      <translation>사용자 IN 4</translation>
    </message>
    <message>
      <source>User IN 5</source>
      <translation>사용자 IN 5</translation>
    </message>
    <message>
      <source>User OUT 0</source>
      <translation>사용자 OUT 0</translation>
    </message>
    <message>
      <source>User OUT 1</source>
      <translation>사용자 OUT 1</translation>
    </message>
    <message>
      <source>User OUT 2</source>
      <translation>사용자 OUT 2</translation>
    </message>
    <message>
      <source>User OUT 3</source>
      <translation>사용자 OUT 3</translation>
    </message>
    <message>
      <source>User OUT 4</source>
      <translation>사용자 OUT 4</translation>
    </message>
    <message>
      <source>User OUT 5</source>
      <translation>사용자 OUT 5</translation>
    </message>
    <message>
      <source>User OUT 6</source>
      <translation>사용자 OUT 6</translation>
    </message>
    <message>
      <source>User OUT 7</source>
      <translation>사용자 OUT 7</translation>
    </message>
    <message>
      <source>User OUT 8</source>
      <translation>사용자 OUT 8</translation>
    </message>
  </context>
  <context>
    <name>CChildFrame</name>
    <message>
      <source>Fault Journal</source>
      <translation>고장 기록</translation>
    </message>
  </context>
  <context>
    <name>CMainFrame</name>
    <message>
      <source>Fault Journal</source>
      <translation>고장 기록</translation>
    </message>
    <message>
      <source>Show the Fault Journal window.</source>
      <translation>고장 기록 창을 표시합니다.</translation>
    </message>
    <message>
      <source>Show Fault Journal</source>
      <translation>고장 기록 표시</translation>
    </message>
  </context>
  <context>
    <name>CViewBoardList</name>
    <message>
      <source>Alarm</source>
      <translation>알람</translation>
    </message>
    <message>
      <source>Fault Journal</source>
      <translation>고장 기록</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewBoardList</name>
    <message>
      <source>Slave %1: alarm active (%2). The Fault Journal window lists it.</source>
      <translation>슬레이브 %1: 알람 발생 중 (%2). 고장 기록 창에 기록되어 있습니다.</translation>
    </message>
  </context>
  <context>
    <name>tavo::CMainFrame</name>
    <message>
      <source>The fault journal cannot be opened: %1</source>
      <translation>고장 기록을 열 수 없습니다: %1</translation>
    </message>
    <message>
      <source>An alarm could not be journaled: %1</source>
      <translation>알람을 고장 기록에 저장하지 못했습니다: %1</translation>
    </message>
  </context>
  <context>
    <name>CViewFaultJournal</name>
    <message>
      <source>Drive</source>
      <translation>드라이브</translation>
    </message>
    <message>
      <source>Since</source>
      <translation>시작</translation>
    </message>
    <message>
      <source>Until</source>
      <translation>끝</translation>
    </message>
    <message>
      <source>Export CSV...</source>
      <translation>CSV 내보내기...</translation>
    </message>
    <message>
      <source>Time</source>
      <translation>시간</translation>
    </message>
    <message>
      <source>Port</source>
      <translation>포트</translation>
    </message>
    <message>
      <source>Slave</source>
      <translation>슬레이브</translation>
    </message>
    <message>
      <source>Model</source>
      <translation>모델</translation>
    </message>
    <message>
      <source>Event</source>
      <translation>이벤트</translation>
    </message>
    <message>
      <source>Command Pos</source>
      <translation>지령 위치</translation>
    </message>
    <message>
      <source>Actual Pos</source>
      <translation>실제 위치</translation>
    </message>
    <message>
      <source>Velocity</source>
      <translation>속도</translation>
    </message>
    <message>
      <source>Pos Error</source>
      <translation>위치 오차</translation>
    </message>
    <message>
      <source>Flags</source>
      <translation>플래그</translation>
    </message>
    <message>
      <source>Status Flags</source>
      <translation>상태 플래그</translation>
    </message>
    <message>
      <source>Last Commands</source>
      <translation>최근 명령</translation>
    </message>
    <message>
      <source>Result</source>
      <translation>결과</translation>
    </message>
    <message>
      <source>Command</source>
      <translation>명령</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>닫기</translation>
    </message>
  </context>
  <context>
    <name>tavo::CViewFaultJournal</name>
    <message>
      <source>All drives</source>
      <translation>모든 드라이브</translation>
    </message>
    <message>
      <source>Slave %1</source>
      <translation>슬레이브 %1</translation>
    </message>
    <message>
      <source>The fault journal cannot be opened: %1</source>
      <translation>고장 기록을 열 수 없습니다: %1</translation>
    </message>
    <message>
      <source>raised</source>
      <translation>발생</translation>
    </message>
    <message>
      <source>cleared</source>
      <translation>해제</translation>
    </message>
    <message>
      <source>Entries: %1</source>
      <translation>항목: %1</translation>
    </message>
    <message>
      <source>CSV files (*.csv)</source>
      <translation>CSV 파일 (*.csv)</translation>
    </message>
    <message>
      <source>Export CSV</source>
      <translation>CSV 내보내기</translation>
    </message>
    <message>
      <source>The file could not be written.
%1</source>
      <translation>파일을 쓸 수 없습니다.
%1</translation>
    </message>
  </context>
</TS>
