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
</context>
<context>
    <name>tavo::CMainFrame</name>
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
        <source>Loading Parameters</source>
        <translation>파라미터 읽는 중</translation>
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
      <source>Failed to load file.</source>
      <translation>파일을 불러오지 못했습니다.</translation>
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
      <translation>Low 액티브</translation>
    </message>
    <message>
      <source>High Active</source>
      <translation>High 액티브</translation>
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
      <source>Error</source>
      <translation>오류</translation>
    </message>
    <message>
      <source>Failed to read file.</source>
      <translation>파일을 읽지 못했습니다.</translation>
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
      <source>Failed to load file.</source>
      <translation>파일을 불러오지 못했습니다.</translation>
    </message>
    <message>
      <source>Save I/O map to file</source>
      <translation>파일로 I/O 맵 저장</translation>
    </message>
    <message>
      <source>Saving to file is done.</source>
      <translation>파일 저장이 완료되었습니다.</translation>
    </message>
    <message>
      <source>Failed to save data to file.</source>
      <translation>데이터를 파일로 저장하지 못했습니다.</translation>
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
</TS>
